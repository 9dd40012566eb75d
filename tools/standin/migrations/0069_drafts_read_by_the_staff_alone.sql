-- A team plan in draft is the coaches' work in progress: the team reads a plan once it is
-- published. Until now every active member could read drafts, and only the client left them
-- out for players.

-- The teams where the caller is owner or coach, read once per statement (see active_team_ids()).
CREATE FUNCTION standin_private.staff_team_ids() RETURNS SETOF uuid
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' ROWS 10 AS $$
BEGIN
  RETURN QUERY SELECT m.team_id FROM public.team_members m
                WHERE m.user_id = auth.uid() AND m.status = 'active'
                  AND m.role IN ('owner', 'coach');
END
$$;

ALTER POLICY member_select ON public.team_training_plans
  USING (team_id IN (SELECT standin_private.active_team_ids())
         AND (status <> 'draft' OR team_id IN (SELECT standin_private.staff_team_ids())));
