-- The weekly leaderboard is the owner's to switch; coaches could switch it too. The switch is the
-- one column of the team row a member writes directly.
ALTER POLICY staff_update ON public.teams
  USING (standin_private.team_role(id) = 'owner')
  WITH CHECK (standin_private.team_role(id) = 'owner');
