-- The team name is sealed under the group key like every team row, and any coach may write it.
-- Written straight into the row, it named no key version: a coach could store a name no key
-- opens, and a rotation that stopped at it kept every removed member on the old key. So the name
-- is written like the folder manifest, through a function that takes the key version that sealed
-- it and refuses any other than the team's; the team row keeps that version; and a rotation
-- whose rotator opens the name with no key it holds completes all the same, leaving the name as
-- it is when the rotator names it left.

ALTER TABLE public.teams ADD COLUMN name_gsk_version integer;
UPDATE public.teams SET name_gsk_version = gsk_version WHERE encrypted_name IS NOT NULL;

REVOKE UPDATE (encrypted_name, name_nonce) ON public.teams FROM authenticated;

-- A new team's name is sealed under its first key.
CREATE FUNCTION standin_private.name_under_first_key() RETURNS trigger
LANGUAGE plpgsql SET search_path = '' AS $$
BEGIN
  NEW.name_gsk_version := NEW.gsk_version;
  RETURN NEW;
END
$$;
CREATE TRIGGER name_under_first_key BEFORE INSERT ON public.teams
  FOR EACH ROW EXECUTE FUNCTION standin_private.name_under_first_key();

CREATE FUNCTION public.update_team_name(p_team_id uuid, p_encrypted_name text,
  p_name_nonce text, p_gsk_version integer) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  current_version integer;
BEGIN
  PERFORM standin_private.require_role(p_team_id, ARRAY['owner', 'coach']);
  IF p_encrypted_name IS NULL OR p_name_nonce IS NULL THEN
    RAISE EXCEPTION 'p_encrypted_name and p_name_nonce are needed' USING ERRCODE = '22023';
  END IF;
  SELECT gsk_version INTO current_version FROM public.teams WHERE id = p_team_id FOR UPDATE;
  IF p_gsk_version IS DISTINCT FROM current_version THEN
    RAISE EXCEPTION 'Stale group key version %: the team''s key is version %',
      coalesce(p_gsk_version::text, 'none'), current_version USING ERRCODE = 'P0001';
  END IF;
  UPDATE public.teams
     SET encrypted_name = convert_to(p_encrypted_name, 'UTF8'),
         name_nonce = convert_to(p_name_nonce, 'UTF8'), name_gsk_version = p_gsk_version
   WHERE id = p_team_id;
END
$$;
REVOKE EXECUTE ON FUNCTION public.update_team_name(uuid, text, text, integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.update_team_name(uuid, text, text, integer) TO authenticated;

-- `p_left`: the rows (and the manifest) the rotator could not open, as objects of "kind"
-- ("strategy", "plan", "positions" with the member's user id, "message", "folders" or "name" with
-- the team id), "id" and "nonce" (the row's sealed nonce as stored). With no name given, the
-- name must be named left: it stays as written, under the version it was written with.
DROP FUNCTION public.complete_gsk_rotation(uuid, integer, text, text, text, text, jsonb);
-- `p_name_read_nonce`: the nonce of the name the rotator opened and sealed again; a name written
-- since is not overwritten by it.
CREATE FUNCTION public.complete_gsk_rotation(p_team_id uuid, p_new_version integer,
  p_encrypted_name text, p_name_nonce text, p_encrypted_folders text DEFAULT NULL,
  p_folders_nonce text DEFAULT NULL, p_left jsonb DEFAULT NULL,
  p_name_read_nonce text DEFAULT NULL) RETURNS json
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
  IF (p_encrypted_name IS NULL) <> (p_name_nonce IS NULL) THEN
    RAISE EXCEPTION 'p_encrypted_name and p_name_nonce come together' USING ERRCODE = '22023';
  END IF;
  IF (p_encrypted_name IS NULL
      AND NOT standin_private.named_left(p_left, 'name', p_team_id::text, t.name_nonce))
     OR (p_encrypted_name IS NOT NULL AND p_name_read_nonce IS NOT NULL
         AND convert_to(p_name_read_nonce, 'UTF8') IS DISTINCT FROM t.name_nonce) THEN
    RAISE EXCEPTION 'Team name changed during the rotation' USING ERRCODE = 'P0001';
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
     SET gsk_version = p_new_version, pending_rekey = false,
         folders_version = folders_version + 1
   WHERE id = p_team_id;
  IF p_encrypted_name IS NOT NULL THEN
    UPDATE public.teams
       SET encrypted_name = convert_to(p_encrypted_name, 'UTF8'),
           name_nonce = convert_to(p_name_nonce, 'UTF8'), name_gsk_version = p_new_version
     WHERE id = p_team_id;
  END IF;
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
  public.complete_gsk_rotation(uuid, integer, text, text, text, text, jsonb, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION
  public.complete_gsk_rotation(uuid, integer, text, text, text, text, jsonb, text) TO authenticated;
