-- A member who parts from a team (removed, or left) takes their study rows of that team along, as
-- their device forgets its study of the team: invited again, they start afresh, and the coach's
-- tally and readiness count only what they studied since joining again, which their own home shows.
CREATE FUNCTION standin_private.drop_parted_study_rows() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
BEGIN
  DELETE FROM public.team_plan_progress WHERE team_id = OLD.team_id AND user_id = OLD.user_id;
  DELETE FROM public.team_exercise_results WHERE team_id = OLD.team_id AND user_id = OLD.user_id;
  RETURN NULL;
END
$$;
REVOKE EXECUTE ON FUNCTION standin_private.drop_parted_study_rows() FROM PUBLIC;

CREATE TRIGGER parted_drops_study_rows AFTER UPDATE OF status ON public.team_members
  FOR EACH ROW WHEN (OLD.status <> 'removed' AND NEW.status = 'removed')
  EXECUTE FUNCTION standin_private.drop_parted_study_rows();

-- Rows left behind by memberships that ended before this rule.
DELETE FROM public.team_plan_progress g USING public.team_members m
 WHERE m.team_id = g.team_id AND m.user_id = g.user_id AND m.status = 'removed';
DELETE FROM public.team_exercise_results r USING public.team_members m
 WHERE m.team_id = r.team_id AND m.user_id = r.user_id AND m.status = 'removed';
