-- A completed rotation must not leave a row sealed under the key it replaces: members holding
-- only the new key could not read it. A row at an even older version is another matter: no
-- current device may hold its key, so no rotation could ever re-key it, and refusing on it
-- would stop every later rotation (and every member removal) for good. The client names such a
-- row in its outcome instead.
CREATE OR REPLACE FUNCTION standin_private.unkeyed_row_left(p_team_id uuid, p_version integer)
RETURNS boolean
LANGUAGE sql STABLE SET search_path = '' AS $$
  SELECT EXISTS (SELECT 1 FROM public.team_strategies
                  WHERE team_id = p_team_id AND status <> 'deleted'
                    AND gsk_version = p_version - 1)
      OR EXISTS (SELECT 1 FROM public.team_training_plans
                  WHERE team_id = p_team_id AND status <> 'deleted'
                    AND gsk_version = p_version - 1)
      OR EXISTS (SELECT 1 FROM public.team_member_positions
                  WHERE team_id = p_team_id AND gsk_version = p_version - 1)
      OR EXISTS (SELECT 1 FROM public.team_thread_messages
                  WHERE team_id = p_team_id AND deleted_at IS NULL
                    AND gsk_version = p_version - 1)
$$;
REVOKE EXECUTE ON FUNCTION standin_private.unkeyed_row_left(uuid, integer) FROM PUBLIC;
