-- Players write their own unlock rows, so an unlock is taken only when the player has earned it:
-- the counter the achievement is measured on, counted here from the rows the server holds (the
-- same counts the player's statistics report), has reached the achievement's target. Achievements
-- that nothing counts yet ("Coming Soon") cannot be unlocked. The unlock time is the server's and
-- stays as it was first recorded, so the weekly standings cannot be lifted by re-dating. Answers
-- carry only the outcomes, kinds and levels the exercises know, and belong to their plan's team,
-- as study progress does.

ALTER TABLE standin_private.achievement_catalogue
  ADD COLUMN target integer,
  ADD COLUMN counter_key text,
  ADD COLUMN active boolean NOT NULL DEFAULT true;
UPDATE standin_private.achievement_catalogue c
   SET target = v.target, counter_key = v.counter_key, active = v.active
  FROM (VALUES
    ('firstSteps', 1, 'totalViews', true), ('teamPlayer', 1, 'totalCompletions', true),
    ('strategist5', 5, 'totalViews', true), ('strategist25', 25, 'totalViews', true),
    ('strategist50', 50, 'totalViews', true), ('completionist10', 10, 'totalCompletions', true),
    ('completionist25', 25, 'totalCompletions', true),
    ('studious1h', 3600, 'totalWatchTimeSeconds', true),
    ('studious5h', 18000, 'totalWatchTimeSeconds', true),
    ('studious10h', 36000, 'totalWatchTimeSeconds', true),
    ('noteTaker5', 5, 'notesAdded', false), ('noteTaker20', 20, 'notesAdded', false),
    ('practitioner5', 5, 'practiceMarks', false), ('practitioner20', 20, 'practiceMarks', false),
    ('practitioner50', 50, 'practiceMarks', false), ('planStudent1', 1, 'plansCompleted', true),
    ('planStudent5', 5, 'plansCompleted', true), ('planStudent20', 20, 'plansCompleted', true),
    ('playmaker10', 10, 'exercisesRight', true), ('playmaker50', 50, 'exercisesRight', true),
    ('playmaker200', 200, 'exercisesRight', true), ('bookmarker10', 10, 'bookmarksAdded', false),
    ('bookmarker50', 50, 'bookmarksAdded', false),
    ('quickLearner', 10, 'firstViewCompletions', true),
    ('slowMotionPro', 20, 'slowMotionUses', false)) AS v (achievement_id, target, counter_key, active)
 WHERE c.achievement_id = v.achievement_id;
ALTER TABLE standin_private.achievement_catalogue
  ALTER COLUMN target SET NOT NULL,
  ALTER COLUMN counter_key SET NOT NULL;

-- One player's counters in one team, by the counter keys of the catalogue. Counters that nothing
-- counts are absent and read as 0.
CREATE FUNCTION standin_private.player_counters(p_team_id uuid, p_player_id uuid) RETURNS jsonb
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT jsonb_build_object(
    'totalViews', (SELECT count(*)::integer FROM public.team_strategy_views
                    WHERE team_id = p_team_id AND viewer_id = p_player_id),
    'totalCompletions', (SELECT count(*)::integer FROM public.team_strategy_views
                          WHERE team_id = p_team_id AND viewer_id = p_player_id
                            AND completion_status = 'completed'),
    'totalWatchTimeSeconds', coalesce((SELECT sum(view_duration_seconds)::integer
                                         FROM public.team_strategy_views
                                        WHERE team_id = p_team_id AND viewer_id = p_player_id), 0),
    -- Plays whose first view by the player was watched to the end.
    'firstViewCompletions', (SELECT count(*)::integer
                               FROM (SELECT DISTINCT ON (team_strategy_id) completion_status
                                       FROM public.team_strategy_views
                                      WHERE team_id = p_team_id AND viewer_id = p_player_id
                                      ORDER BY team_strategy_id, viewed_at, id) f
                              WHERE f.completion_status = 'completed'),
    'plansCompleted', (SELECT count(*)::integer FROM public.team_plan_progress
                        WHERE team_id = p_team_id AND user_id = p_player_id
                          AND status = 'completed'),
    'exercisesRight', (SELECT count(*)::integer FROM public.team_exercise_results
                        WHERE team_id = p_team_id AND user_id = p_player_id AND outcome = 'right'))
$$;
REVOKE EXECUTE ON FUNCTION standin_private.player_counters(uuid, uuid) FROM PUBLIC;

-- Why the caller may not record this unlock, or null when they may.
CREATE FUNCTION standin_private.award_refusal(p_team_id uuid, p_player_id uuid,
  p_achievement_id text, p_points integer) RETURNS text
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  c standin_private.achievement_catalogue;
BEGIN
  SELECT * INTO c FROM standin_private.achievement_catalogue
   WHERE achievement_id = p_achievement_id;
  IF NOT FOUND OR c.points IS DISTINCT FROM p_points THEN
    RETURN 'Unknown achievement or points';
  END IF;
  IF NOT c.active THEN
    RETURN 'Achievement not available yet';
  END IF;
  IF coalesce((standin_private.player_counters(p_team_id, p_player_id) ->> c.counter_key)::integer,
              0) < c.target THEN
    RETURN 'Achievement not earned yet';
  END IF;
  RETURN NULL;
END
$$;

-- The catalogue check holds for every writer; whether it was earned, and when, is the server's
-- for a player's own write. An existing unlock keeps who and what, and its time cannot be moved.
CREATE OR REPLACE FUNCTION standin_private.check_achievement_award() RETURNS trigger
LANGUAGE plpgsql SET search_path = '' AS $$
DECLARE
  refusal text;
BEGIN
  IF TG_OP = 'UPDATE' THEN
    IF NEW.unlocked_at IS DISTINCT FROM OLD.unlocked_at
       AND current_user IN ('anon', 'authenticated') THEN
      RAISE EXCEPTION 'Unlock time cannot be changed' USING ERRCODE = '23514';
    END IF;
    NEW.team_id := OLD.team_id;
    NEW.player_id := OLD.player_id;
    NEW.achievement_id := OLD.achievement_id;
  END IF;
  -- Another player's row is left to the row rules, which refuse it.
  IF current_user IN ('anon', 'authenticated') AND NEW.player_id IS DISTINCT FROM auth.uid() THEN
    RETURN NEW;
  END IF;
  refusal := standin_private.award_refusal(NEW.team_id, NEW.player_id, NEW.achievement_id,
                                           NEW.points_awarded);
  IF refusal IS NOT NULL AND (refusal = 'Unknown achievement or points'
                              OR current_user IN ('anon', 'authenticated')) THEN
    RAISE EXCEPTION '%', refusal USING ERRCODE = '23514';
  END IF;
  IF TG_OP = 'INSERT' AND current_user IN ('anon', 'authenticated') THEN
    NEW.unlocked_at := now();
  END IF;
  RETURN NEW;
END
$$;

-- The statistics report the same counters the unlocks are checked against.
CREATE OR REPLACE FUNCTION public.get_player_gamification_stats(p_team_id uuid) RETURNS json
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  me uuid;
  week_start timestamptz := date_trunc('week', now() AT TIME ZONE 'UTC') AT TIME ZONE 'UTC';
  counters jsonb;
BEGIN
  PERFORM standin_private.require_role(p_team_id, ARRAY['owner', 'coach', 'player']);
  me := auth.uid();
  counters := standin_private.player_counters(p_team_id, me);
  RETURN json_build_object(
    'total_views', counters -> 'totalViews',
    'total_completions', counters -> 'totalCompletions',
    'total_watch_time_seconds', counters -> 'totalWatchTimeSeconds',
    'first_view_completions', counters -> 'firstViewCompletions',
    'plans_completed', counters -> 'plansCompleted',
    'exercises_right', counters -> 'exercisesRight',
    'unlocked_achievement_ids', coalesce((SELECT json_agg(achievement_id ORDER BY unlocked_at, achievement_id)
                                           FROM public.team_player_achievements
                                          WHERE team_id = p_team_id AND player_id = me), '[]'),
    'total_points', coalesce((SELECT sum(points_awarded) FROM public.team_player_achievements
                               WHERE team_id = p_team_id AND player_id = me), 0),
    'weekly_points', coalesce((SELECT sum(points_awarded) FROM public.team_player_achievements
                                WHERE team_id = p_team_id AND player_id = me
                                  AND unlocked_at >= week_start), 0));
END
$$;

-- Answers: the outcomes, kinds and levels of the exercises. Rows stored before stay as they are.
ALTER TABLE public.team_exercise_results
  ADD CONSTRAINT team_exercise_results_outcome_check
    CHECK (outcome IS NOT NULL AND outcome IN ('right', 'close', 'off')) NOT VALID,
  ADD CONSTRAINT team_exercise_results_kind_check
    CHECK (kind IN ('next_position', 'next_path', 'ball_next', 'branch_call')) NOT VALID,
  ADD CONSTRAINT team_exercise_results_level_check CHECK (level BETWEEN 0 AND 2) NOT VALID,
  ADD CONSTRAINT team_exercise_results_response_check CHECK (response_ms >= 0) NOT VALID;

-- A plan's answers and progress are filed under the plan's own team, so that a member of one
-- team cannot count another team's plans towards their own standing.
CREATE FUNCTION standin_private.plan_team(p_plan_id text) RETURNS uuid
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT team_id FROM public.team_training_plans WHERE id = p_plan_id
$$;

DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['team_plan_progress', 'team_exercise_results'] LOOP
    EXECUTE format('ALTER POLICY own_insert ON public.%I WITH CHECK (user_id = auth.uid() '
                   'AND standin_private.team_role(team_id) IS NOT NULL '
                   'AND standin_private.plan_team(plan_id) = team_id)', t);
    EXECUTE format('ALTER POLICY own_update ON public.%I WITH CHECK (user_id = auth.uid() '
                   'AND standin_private.team_role(team_id) IS NOT NULL '
                   'AND standin_private.plan_team(plan_id) = team_id)', t);
  END LOOP;
END
$$;
