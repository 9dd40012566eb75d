-- A rotation completes only when it leaves nothing under the replaced key and loses no folder edit.
--
-- Rows: a live content row of the team still at the replaced version after the staged values
-- are applied (written after the rotator read the rows, or changed after it staged them) refuses
-- the completion; the rotator runs again.
--
-- Folder manifest: the claim records the manifest's version. A completion whose manifest may not
-- be the current one (another coach moved it on since that version, or the team has a manifest
-- and none was given) is refused with the conflict text of update_team_folders, and the refusal
-- records the current version: the rotator reads the manifest again, seals it under the new key
-- and completes again, which succeeds unless the manifest moved once more. The record must
-- outlive the refusal, which a raised error would roll back, so this one refusal is answered as
-- a committed result with the error's status and body (standin_private.refusal).

ALTER TABLE public.team_gsk_rotations ADD COLUMN folders_version integer;

-- The error answer of a function whose work up to the refusal is kept: the same status and body
-- as a raised error of that code would give.
CREATE FUNCTION standin_private.refusal(p_code text, p_message text) RETURNS json
LANGUAGE plpgsql SET search_path = '' AS $$
BEGIN
  PERFORM set_config('response.status', '400', true);
  RETURN json_build_object('code', p_code, 'details', NULL, 'hint', NULL, 'message', p_message);
END
$$;
REVOKE EXECUTE ON FUNCTION standin_private.refusal(text, text) FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.claim_gsk_rotation(p_team_id uuid, p_from_version integer)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  current_version integer;
  current_folders integer;
  holder uuid;
  held_since timestamptz;
BEGIN
  PERFORM standin_private.require_role(p_team_id, ARRAY['owner', 'coach']);
  SELECT gsk_version, folders_version INTO current_version, current_folders
    FROM public.teams WHERE id = p_team_id FOR UPDATE;
  IF current_version IS DISTINCT FROM p_from_version THEN
    RAISE EXCEPTION 'GSK version mismatch: the team is at version %', current_version
      USING ERRCODE = 'P0001';
  END IF;
  SELECT claimed_by, claimed_at INTO holder, held_since
    FROM public.team_gsk_rotations WHERE team_id = p_team_id;
  IF holder IS NOT NULL AND holder <> auth.uid() AND held_since > now() - interval '10 minutes' THEN
    RAISE EXCEPTION 'Rotation already in progress' USING ERRCODE = 'P0001';
  END IF;
  -- A new claim starts from nothing staged.
  DELETE FROM public.team_gsk_rotations WHERE team_id = p_team_id;
  INSERT INTO public.team_gsk_rotations (team_id, from_version, claimed_by, folders_version)
  VALUES (p_team_id, p_from_version, auth.uid(), current_folders);
END
$$;

CREATE OR REPLACE FUNCTION public.complete_gsk_rotation(p_team_id uuid, p_new_version integer,
  p_encrypted_name text, p_name_nonce text, p_encrypted_folders text DEFAULT NULL,
  p_folders_nonce text DEFAULT NULL) RETURNS json
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  from_v integer := standin_private.require_rotation_claim(p_team_id);
  t public.teams;
  read_folders integer;
  revoked integer;
BEGIN
  IF p_new_version IS DISTINCT FROM from_v + 1 THEN
    RAISE EXCEPTION 'GSK version mismatch: the new version must be %', from_v + 1
      USING ERRCODE = 'P0001';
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
  SELECT folders_version INTO read_folders FROM public.team_gsk_rotations
   WHERE team_id = p_team_id FOR UPDATE;
  IF t.folders_version IS DISTINCT FROM read_folders
     OR (p_encrypted_folders IS NULL AND t.encrypted_folders IS NOT NULL
         AND t.folders_nonce IS NOT NULL) THEN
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
  IF standin_private.unkeyed_row_left(p_team_id, p_new_version) THEN
    RAISE EXCEPTION 'Rotation incomplete: a row has no staged value' USING ERRCODE = 'P0001';
  END IF;
  UPDATE public.teams
     SET gsk_version = p_new_version, encrypted_name = convert_to(p_encrypted_name, 'UTF8'),
         name_nonce = convert_to(p_name_nonce, 'UTF8'), pending_rekey = false
   WHERE id = p_team_id;
  IF p_encrypted_folders IS NOT NULL THEN
    UPDATE public.teams
       SET encrypted_folders = convert_to(p_encrypted_folders, 'UTF8'),
           folders_nonce = convert_to(p_folders_nonce, 'UTF8'), folders_version = folders_version + 1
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
                       'invitations_revoked', revoked));
  RETURN json_build_object('new_version', p_new_version, 'invitations_revoked', revoked);
END
$$;
