-- Invitations are made only for an active team: an ownerless team takes no new members, even
-- in the days it still takes other writes, and neither does a suspended or archived one. Until now
-- only the client refused.
CREATE FUNCTION standin_private.require_active_team() RETURNS trigger
LANGUAGE plpgsql SET search_path = '' AS $$
BEGIN
  IF current_user IN ('anon', 'authenticated')
     AND standin_private.team_role(NEW.team_id) IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM public.teams t WHERE t.id = NEW.team_id AND t.status = 'active')
  THEN
    RAISE EXCEPTION 'Team is read-only: its owner left' USING ERRCODE = 'P0001';
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER require_active_team BEFORE INSERT ON public.team_invitations
  FOR EACH ROW EXECUTE FUNCTION standin_private.require_active_team();
