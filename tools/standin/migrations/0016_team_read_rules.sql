-- The team read rules asked team_role() for every row they looked at: a SECURITY DEFINER call,
-- with its own search path and query, per row. The caller's active teams are now read once per
-- statement (an uncorrelated sub-select the planner runs once and hashes), which matters where
-- many rows are read at once: a realtime burst read again for each subscriber, a team's list.
-- PL/pgSQL keeps the inner query's plan for the session, where an SQL function would plan it
-- again in every statement. Who may read what is unchanged: an active member reads the team's
-- rows.

CREATE FUNCTION standin_private.active_team_ids() RETURNS SETOF uuid
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' ROWS 10 AS $$
BEGIN
  RETURN QUERY SELECT m.team_id FROM public.team_members m
                WHERE m.user_id = auth.uid() AND m.status = 'active';
END
$$;

DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['team_audit_log', 'team_member_positions', 'team_plan_reminders',
      'team_player_achievements', 'team_strategies', 'team_thread_messages', 'team_threads',
      'team_training_plans']
  LOOP
    EXECUTE format('ALTER POLICY member_select ON public.%I '
                   'USING (team_id IN (SELECT standin_private.active_team_ids()))', t);
  END LOOP;
  -- Tables whose rows also belong to one member, who reads their own anyway.
  FOREACH t IN ARRAY ARRAY['team_exercise_results', 'team_members', 'team_plan_progress',
      'team_strategy_views', 'team_thread_reads']
  LOOP
    EXECUTE format('ALTER POLICY member_select ON public.%I '
                   'USING (user_id = auth.uid() OR team_id IN (SELECT standin_private.active_team_ids()))', t);
  END LOOP;
END
$$;

ALTER POLICY member_select ON public.teams
  USING (owner_id = auth.uid() OR id IN (SELECT standin_private.active_team_ids()));
