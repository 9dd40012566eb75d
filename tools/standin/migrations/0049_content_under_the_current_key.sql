-- Team content is sealed under the team's current group key only. A row written under a replaced
-- key cannot be read by members holding the new one, and every later rotation fails on it, so a
-- client write that seals a live row (a new row, changed sealed columns, a version or team moved,
-- a deleted row brought back) under any other version is refused; the client seals it again and
-- retries. Rows withdrawn (a deleted play or plan, a deleted message) are never re-keyed and are
-- left as they are. A sealed value changed after a rotation staged it drops that staged value, so
-- the rotation cannot put the older content back: completion then finds the row unstaged.
--
-- Arguments of the trigger: how a row is withdrawn ('status' = "deleted", 'deleted_at' set, or
-- 'never'; 'optional' for member rows, whose version may be empty), then the sealed columns.
CREATE FUNCTION standin_private.unstage_content(p_table text, p_row jsonb) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
BEGIN
  CASE p_table
    WHEN 'team_strategies' THEN
      DELETE FROM public.team_gsk_staged_strategies WHERE strategy_id = p_row ->> 'id';
    WHEN 'team_training_plans' THEN
      DELETE FROM public.team_gsk_staged_plans WHERE plan_id = p_row ->> 'id';
    WHEN 'team_member_positions' THEN
      DELETE FROM public.team_gsk_staged_positions
       WHERE team_id = (p_row ->> 'team_id')::uuid AND user_id = (p_row ->> 'user_id')::uuid;
    WHEN 'team_thread_messages' THEN
      DELETE FROM public.team_gsk_staged_messages WHERE message_id = p_row ->> 'id';
    ELSE
      NULL;
  END CASE;
END
$$;
REVOKE EXECUTE ON FUNCTION standin_private.unstage_content(text, jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION standin_private.unstage_content(text, jsonb) TO authenticated;

CREATE FUNCTION standin_private.require_current_key() RETURNS trigger
LANGUAGE plpgsql SET search_path = '' AS $$
DECLARE
  withdrawn text := TG_ARGV[0];
  new_row jsonb := to_jsonb(NEW);
  old_row jsonb;
  sealed_changed boolean := false;
  current_version integer;
  i integer;
BEGIN
  -- The server's own functions (rotation, dissolution) and the database owner write as they must.
  IF current_user NOT IN ('anon', 'authenticated') THEN
    RETURN NEW;
  END IF;
  IF (withdrawn = 'status' AND new_row ->> 'status' = 'deleted')
     OR (withdrawn = 'deleted_at' AND new_row ->> 'deleted_at' IS NOT NULL)
     OR (withdrawn = 'optional' AND new_row ->> 'gsk_version' IS NULL) THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'UPDATE' THEN
    old_row := to_jsonb(OLD);
    FOR i IN 1 .. TG_NARGS - 1 LOOP
      sealed_changed := sealed_changed OR new_row -> TG_ARGV[i] IS DISTINCT FROM old_row -> TG_ARGV[i];
    END LOOP;
    IF NOT sealed_changed AND new_row -> 'gsk_version' IS NOT DISTINCT FROM old_row -> 'gsk_version'
       AND new_row -> 'team_id' IS NOT DISTINCT FROM old_row -> 'team_id'
       AND NOT ((withdrawn = 'status' AND old_row ->> 'status' = 'deleted')
                OR (withdrawn = 'deleted_at' AND old_row ->> 'deleted_at' IS NOT NULL)
                OR (withdrawn = 'optional' AND old_row ->> 'gsk_version' IS NULL)) THEN
      RETURN NEW;
    END IF;
  END IF;
  -- Read with the caller's rights: a team the caller cannot see is left to the row rules.
  SELECT t.gsk_version INTO current_version FROM public.teams t
   WHERE t.id = (new_row ->> 'team_id')::uuid;
  IF NOT FOUND THEN
    RETURN NEW;
  END IF;
  IF (new_row ->> 'gsk_version')::integer IS DISTINCT FROM current_version THEN
    RAISE EXCEPTION 'Stale group key version %: the team''s key is version %',
      coalesce(new_row ->> 'gsk_version', 'none'), current_version USING ERRCODE = 'P0001';
  END IF;
  IF TG_OP = 'UPDATE' AND (sealed_changed OR new_row -> 'team_id' IS DISTINCT FROM old_row -> 'team_id') THEN
    PERFORM standin_private.unstage_content(TG_TABLE_NAME, old_row);
  END IF;
  RETURN NEW;
END
$$;

CREATE TRIGGER require_current_key BEFORE INSERT OR UPDATE ON public.team_strategies
  FOR EACH ROW EXECUTE FUNCTION standin_private.require_current_key(
    'status', 'wrapped_dek', 'dek_wrap_nonce', 'encrypted_data', 'data_nonce');
CREATE TRIGGER require_current_key BEFORE INSERT OR UPDATE ON public.team_training_plans
  FOR EACH ROW EXECUTE FUNCTION standin_private.require_current_key(
    'status', 'encrypted_data', 'data_nonce');
CREATE TRIGGER require_current_key BEFORE INSERT OR UPDATE ON public.team_member_positions
  FOR EACH ROW EXECUTE FUNCTION standin_private.require_current_key(
    'never', 'encrypted_position', 'position_nonce');
CREATE TRIGGER require_current_key BEFORE INSERT OR UPDATE ON public.team_thread_messages
  FOR EACH ROW EXECUTE FUNCTION standin_private.require_current_key(
    'deleted_at', 'encrypted_body', 'body_nonce');
CREATE TRIGGER require_current_key BEFORE INSERT OR UPDATE ON public.team_members
  FOR EACH ROW EXECUTE FUNCTION standin_private.require_current_key(
    'optional', 'wrapped_gsk', 'gsk_wrap_nonce', 'gsk_wrap_ephemeral_key');

-- Completion takes no row left under the replaced key: every live row of the team must have had
-- its staged value.
CREATE FUNCTION standin_private.unkeyed_row_left(p_team_id uuid, p_version integer) RETURNS boolean
LANGUAGE sql STABLE SET search_path = '' AS $$
  SELECT EXISTS (SELECT 1 FROM public.team_strategies
                  WHERE team_id = p_team_id AND status <> 'deleted'
                    AND gsk_version IS DISTINCT FROM p_version)
      OR EXISTS (SELECT 1 FROM public.team_training_plans
                  WHERE team_id = p_team_id AND status <> 'deleted'
                    AND gsk_version IS DISTINCT FROM p_version)
      OR EXISTS (SELECT 1 FROM public.team_member_positions
                  WHERE team_id = p_team_id AND gsk_version IS DISTINCT FROM p_version)
      OR EXISTS (SELECT 1 FROM public.team_thread_messages
                  WHERE team_id = p_team_id AND deleted_at IS NULL
                    AND gsk_version IS DISTINCT FROM p_version)
$$;
REVOKE EXECUTE ON FUNCTION standin_private.unkeyed_row_left(uuid, integer) FROM PUBLIC;
