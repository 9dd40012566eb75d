-- Any member may write a row that carries the team's current key version but is sealed under no
-- key at all. No device can re-key such a row, and a completion that waited for it would keep the
-- team on its key for good: every later removal would leave the removed member holding it. So the
-- rotator names the rows no key it holds opens (each by its sealed value's nonce, so a row written
-- again meanwhile is not covered by the name) and the completion takes exactly those as left
-- behind, as they are, under their old version. A row the name does not cover still refuses.
--
-- The folder manifest likewise: its writer says which key version sealed it, and one sealed under
-- any other version than the team's is refused (the writer seals again); the rotator may name a
-- manifest it cannot open, and every completion moves the manifest's version on, so a write
-- sealed before it cannot land after it.

ALTER TABLE public.teams ADD COLUMN folders_gsk_version integer;
UPDATE public.teams SET folders_gsk_version = gsk_version WHERE encrypted_folders IS NOT NULL;

DROP FUNCTION public.update_team_folders(uuid, integer, text, text);
CREATE FUNCTION public.update_team_folders(p_team_id uuid, p_expected_version integer,
  p_encrypted_folders text, p_folders_nonce text, p_gsk_version integer) RETURNS json
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  current_version integer;
  v integer;
BEGIN
  PERFORM standin_private.require_role(p_team_id, ARRAY['owner', 'coach']);
  SELECT gsk_version INTO current_version FROM public.teams WHERE id = p_team_id FOR UPDATE;
  IF p_gsk_version IS DISTINCT FROM current_version THEN
    RAISE EXCEPTION 'Stale group key version %: the team''s key is version %',
      coalesce(p_gsk_version::text, 'none'), current_version USING ERRCODE = 'P0001';
  END IF;
  UPDATE public.teams
     SET encrypted_folders = convert_to(p_encrypted_folders, 'UTF8'),
         folders_nonce = convert_to(p_folders_nonce, 'UTF8'), folders_version = folders_version + 1,
         folders_gsk_version = p_gsk_version
   WHERE id = p_team_id AND folders_version = p_expected_version
  RETURNING folders_version INTO v;
  IF v IS NULL THEN
    RAISE EXCEPTION 'Folder manifest conflict' USING ERRCODE = 'P0001';
  END IF;
  RETURN json_build_object('version', v);
END
$$;
REVOKE EXECUTE ON FUNCTION public.update_team_folders(uuid, integer, text, text, integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.update_team_folders(uuid, integer, text, text, integer)
  TO authenticated;

-- Whether `p_left` names the row of that kind and id with exactly this sealed nonce.
CREATE FUNCTION standin_private.named_left(p_left jsonb, p_kind text, p_id text, p_nonce bytea)
RETURNS boolean
LANGUAGE sql IMMUTABLE SET search_path = '' AS $$
  SELECT EXISTS (SELECT 1 FROM jsonb_array_elements(coalesce(p_left, '[]'::jsonb)) AS l(item)
                  WHERE jsonb_typeof(l.item) = 'object'
                    AND l.item ->> 'kind' = p_kind AND l.item ->> 'id' = p_id
                    AND convert_to(l.item ->> 'nonce', 'UTF8') IS NOT DISTINCT FROM p_nonce)
$$;
REVOKE EXECUTE ON FUNCTION standin_private.named_left(jsonb, text, text, bytea) FROM PUBLIC;

-- A live row still under the replaced key that the rotator did not name as left.
CREATE FUNCTION standin_private.unnamed_row_left(p_team_id uuid, p_version integer, p_left jsonb)
RETURNS boolean
LANGUAGE sql STABLE SET search_path = '' AS $$
  SELECT EXISTS (SELECT 1 FROM public.team_strategies
                  WHERE team_id = p_team_id AND status <> 'deleted'
                    AND gsk_version = p_version - 1
                    AND NOT standin_private.named_left(p_left, 'strategy', id, dek_wrap_nonce))
      OR EXISTS (SELECT 1 FROM public.team_training_plans
                  WHERE team_id = p_team_id AND status <> 'deleted'
                    AND gsk_version = p_version - 1
                    AND NOT standin_private.named_left(p_left, 'plan', id, data_nonce))
      OR EXISTS (SELECT 1 FROM public.team_member_positions
                  WHERE team_id = p_team_id AND gsk_version = p_version - 1
                    AND NOT standin_private.named_left(p_left, 'positions', user_id::text,
                                                       position_nonce))
      OR EXISTS (SELECT 1 FROM public.team_thread_messages
                  WHERE team_id = p_team_id AND deleted_at IS NULL
                    AND gsk_version = p_version - 1
                    AND NOT standin_private.named_left(p_left, 'message', id, body_nonce))
$$;
REVOKE EXECUTE ON FUNCTION standin_private.unnamed_row_left(uuid, integer, jsonb) FROM PUBLIC;

DROP FUNCTION public.complete_gsk_rotation(uuid, integer, text, text, text, text);
-- `p_left`: the rows (and the manifest) the rotator could not open, as objects of "kind"
-- ("strategy", "plan", "positions" with the member's user id, "message", "folders" with the team
-- id), "id" and "nonce" (the row's sealed nonce as stored).
CREATE FUNCTION public.complete_gsk_rotation(p_team_id uuid, p_new_version integer,
  p_encrypted_name text, p_name_nonce text, p_encrypted_folders text DEFAULT NULL,
  p_folders_nonce text DEFAULT NULL, p_left jsonb DEFAULT NULL) RETURNS json
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  from_v integer := standin_private.require_rotation_claim(p_team_id);
  t public.teams;
  read_folders integer;
  folders_left boolean;
  revoked integer;
BEGIN
  IF p_new_version IS DISTINCT FROM from_v + 1 THEN
    RAISE EXCEPTION 'GSK version mismatch: the new version must be %', from_v + 1
      USING ERRCODE = 'P0001';
  END IF;
  IF p_left IS NOT NULL AND jsonb_typeof(p_left) <> 'array' THEN
    RAISE EXCEPTION 'p_left must be an array' USING ERRCODE = '22023';
  END IF;
  SELECT * INTO t FROM public.teams WHERE id = p_team_id FOR UPDATE;
  IF t.gsk_version <> from_v THEN
    RAISE EXCEPTION 'GSK version mismatch: the team moved on' USING ERRCODE = 'P0001';
  END IF;
  IF EXISTS (SELECT 1 FROM public.team_members m
              WHERE m.team_id = p_team_id AND m.status = 'active' AND m.public_key IS NOT NULL
                AND NOT EXISTS (SELECT 1 FROM public.team_gsk_staged_members s
                                 WHERE s.team_id = p_team_id AND s.user_id = m.user_id)) THEN
    RAISE EXCEPTION 'Rotation incomplete: a member has no staged envelope' USING ERRCODE = 'P0001';
  END IF;
  IF (p_encrypted_folders IS NULL) <> (p_folders_nonce IS NULL) THEN
    RAISE EXCEPTION 'p_encrypted_folders and p_folders_nonce come together' USING ERRCODE = '22023';
  END IF;
  folders_left := p_encrypted_folders IS NULL AND t.encrypted_folders IS NOT NULL
    AND t.folders_nonce IS NOT NULL;
  SELECT folders_version INTO read_folders FROM public.team_gsk_rotations
   WHERE team_id = p_team_id FOR UPDATE;
  IF t.folders_version IS DISTINCT FROM read_folders
     OR (folders_left
         AND NOT standin_private.named_left(p_left, 'folders', p_team_id::text, t.folders_nonce)) THEN
    UPDATE public.team_gsk_rotations SET folders_version = t.folders_version
     WHERE team_id = p_team_id;
    RETURN standin_private.refusal('P0001', 'Folder manifest conflict');
  END IF;
  UPDATE public.team_members m
     SET wrapped_gsk = s.wrapped_gsk, gsk_wrap_nonce = s.gsk_wrap_nonce,
         gsk_wrap_ephemeral_key = s.gsk_wrap_ephemeral_key, gsk_version = p_new_version
    FROM public.team_gsk_staged_members s
   WHERE s.team_id = p_team_id AND m.team_id = p_team_id AND m.user_id = s.user_id;
  UPDATE public.team_strategies r
     SET wrapped_dek = s.wrapped_dek, dek_wrap_nonce = s.dek_wrap_nonce, gsk_version = p_new_version
    FROM public.team_gsk_staged_strategies s
   WHERE s.team_id = p_team_id AND r.id = s.strategy_id AND r.team_id = p_team_id;
  UPDATE public.team_training_plans r
     SET encrypted_data = s.encrypted_data, data_nonce = s.data_nonce, gsk_version = p_new_version
    FROM public.team_gsk_staged_plans s
   WHERE s.team_id = p_team_id AND r.id = s.plan_id AND r.team_id = p_team_id;
  UPDATE public.team_member_positions r
     SET encrypted_position = s.encrypted_position, position_nonce = s.position_nonce,
         gsk_version = p_new_version
    FROM public.team_gsk_staged_positions s
   WHERE s.team_id = p_team_id AND r.team_id = p_team_id AND r.user_id = s.user_id;
  UPDATE public.team_thread_messages r
     SET encrypted_body = s.encrypted_body, body_nonce = s.body_nonce, gsk_version = p_new_version
    FROM public.team_gsk_staged_messages s
   WHERE s.team_id = p_team_id AND r.id = s.message_id AND r.team_id = p_team_id;
  IF standin_private.unnamed_row_left(p_team_id, p_new_version, p_left) THEN
    RAISE EXCEPTION 'Rotation incomplete: a row has no staged value' USING ERRCODE = 'P0001';
  END IF;
  UPDATE public.teams
     SET gsk_version = p_new_version, encrypted_name = convert_to(p_encrypted_name, 'UTF8'),
         name_nonce = convert_to(p_name_nonce, 'UTF8'), pending_rekey = false,
         folders_version = folders_version + 1
   WHERE id = p_team_id;
  IF p_encrypted_folders IS NOT NULL THEN
    UPDATE public.teams
       SET encrypted_folders = convert_to(p_encrypted_folders, 'UTF8'),
           folders_nonce = convert_to(p_folders_nonce, 'UTF8'), folders_gsk_version = p_new_version
     WHERE id = p_team_id;
  END IF;
  UPDATE public.team_invitations
     SET revoked_at = now()
   WHERE team_id = p_team_id AND revoked_at IS NULL AND expires_at > now()
     AND current_uses < max_uses AND coalesce(gsk_version_at_creation, 0) < p_new_version;
  GET DIAGNOSTICS revoked = ROW_COUNT;
  DELETE FROM public.team_gsk_rotations WHERE team_id = p_team_id;
  PERFORM standin_private.audit(p_team_id, 'gsk_rotated',
    jsonb_build_object('from_version', from_v, 'to_version', p_new_version,
                       'invitations_revoked', revoked,
                       'rows_left', jsonb_array_length(coalesce(p_left, '[]'::jsonb))));
  RETURN json_build_object('new_version', p_new_version, 'invitations_revoked', revoked);
END
$$;
REVOKE EXECUTE ON FUNCTION
  public.complete_gsk_rotation(uuid, integer, text, text, text, text, jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION
  public.complete_gsk_rotation(uuid, integer, text, text, text, text, jsonb) TO authenticated;
