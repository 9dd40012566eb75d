-- A question is resolved or reopened by the team's owner and coaches or by the member who asked
-- it, and a thread's status is the only column a member changes after opening it. Any member
-- could set any thread's status, and move it to another play, plan or frame or another asker.
REVOKE UPDATE ON public.team_threads FROM authenticated;
GRANT UPDATE (status) ON public.team_threads TO authenticated;
ALTER POLICY member_update ON public.team_threads
  USING (standin_private.is_team_staff(team_id)
         OR (created_by = auth.uid() AND standin_private.team_role(team_id) IS NOT NULL))
  WITH CHECK (standin_private.is_team_staff(team_id)
              OR (created_by = auth.uid() AND standin_private.team_role(team_id) IS NOT NULL));
