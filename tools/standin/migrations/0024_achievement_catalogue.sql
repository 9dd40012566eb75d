-- Players write their own unlock rows, so the table takes only the catalogue's achievements at
-- the catalogue's points: a forged id or a raised award is refused as a check violation.
CREATE TABLE standin_private.achievement_catalogue (
  achievement_id text PRIMARY KEY,
  points integer NOT NULL
);
INSERT INTO standin_private.achievement_catalogue (achievement_id, points) VALUES
  ('firstSteps', 10), ('teamPlayer', 25), ('strategist5', 25), ('strategist25', 50),
  ('strategist50', 100), ('completionist10', 50), ('completionist25', 100),
  ('studious1h', 25), ('studious5h', 75), ('studious10h', 150), ('noteTaker5', 25),
  ('noteTaker20', 75), ('practitioner5', 25), ('practitioner20', 75), ('practitioner50', 200),
  ('planStudent1', 20), ('planStudent5', 60), ('planStudent20', 150), ('playmaker10', 30),
  ('playmaker50', 100), ('playmaker200', 300), ('bookmarker10', 15), ('bookmarker50', 50),
  ('quickLearner', 100), ('slowMotionPro', 50);

CREATE FUNCTION standin_private.check_achievement_award() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM standin_private.achievement_catalogue c
                  WHERE c.achievement_id = NEW.achievement_id AND c.points = NEW.points_awarded) THEN
    RAISE EXCEPTION 'Unknown achievement or points' USING ERRCODE = '23514';
  END IF;
  RETURN NEW;
END
$$;

CREATE TRIGGER check_achievement_award BEFORE INSERT OR UPDATE ON public.team_player_achievements
  FOR EACH ROW EXECUTE FUNCTION standin_private.check_achievement_award();
