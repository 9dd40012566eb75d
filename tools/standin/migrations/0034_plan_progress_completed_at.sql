-- When a player's progress on a plan first turned "completed": stamped by the database on that
-- write and kept through later writes (a plan that gains a play goes back to "viewed", but the
-- player did finish it once), so the coach's tally does not depend on the latest status alone.
ALTER TABLE public.team_plan_progress ADD COLUMN completed_at timestamptz;

UPDATE public.team_plan_progress SET completed_at = updated_at WHERE status = 'completed';

CREATE FUNCTION standin_private.stamp_plan_progress_completed() RETURNS trigger
LANGUAGE plpgsql SET search_path = '' AS $$
BEGIN
  IF TG_OP = 'UPDATE' AND OLD.completed_at IS NOT NULL THEN
    NEW.completed_at := OLD.completed_at;
  ELSIF NEW.status = 'completed' THEN
    NEW.completed_at := now();
  ELSE
    NEW.completed_at := NULL;
  END IF;
  RETURN NEW;
END
$$;

CREATE TRIGGER stamp_completed_at BEFORE INSERT OR UPDATE ON public.team_plan_progress
  FOR EACH ROW EXECUTE FUNCTION standin_private.stamp_plan_progress_completed();

DROP FUNCTION public.get_team_plan_progress(text);

CREATE FUNCTION public.get_team_plan_progress(p_plan_id text)
RETURNS TABLE (plan_id text, user_id uuid, status text, items_completed integer,
  total_items integer, updated_at timestamptz, completed_at timestamptz)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  team uuid := (SELECT p.team_id FROM public.team_training_plans p WHERE p.id = p_plan_id);
  staff boolean;
BEGIN
  PERFORM standin_private.require_role(team, ARRAY['owner', 'coach', 'player']);
  staff := standin_private.is_team_staff(team);
  RETURN QUERY SELECT g.plan_id, g.user_id, g.status, g.items_completed, g.total_items,
      g.updated_at, g.completed_at
    FROM public.team_plan_progress g
   WHERE g.plan_id = p_plan_id AND (staff OR g.user_id = auth.uid())
   ORDER BY g.updated_at DESC;
END
$$;

REVOKE EXECUTE ON FUNCTION public.get_team_plan_progress(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.get_team_plan_progress(text) TO authenticated;
