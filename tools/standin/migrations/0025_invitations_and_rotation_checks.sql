-- A link sealed under an older group key is told apart from other unusable links even after the
-- rotation revoked it: its holder learns the key moved on, not merely that the link is dead.
CREATE OR REPLACE FUNCTION standin_private.usable_invitation(p_team_id uuid, p_token_hash text)
RETURNS public.team_invitations LANGUAGE plpgsql AS $$
DECLARE
  i public.team_invitations;
  current_version integer;
BEGIN
  PERFORM standin_private.require_uid();
  SELECT * INTO i FROM public.team_invitations
   WHERE team_id = p_team_id AND token_hash = p_token_hash
   FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Invalid or expired invitation' USING ERRCODE = 'P0001';
  END IF;
  SELECT gsk_version INTO current_version FROM public.teams WHERE id = p_team_id;
  IF i.gsk_version_at_creation IS DISTINCT FROM current_version THEN
    RAISE EXCEPTION 'Invitation expired after key rotation' USING ERRCODE = 'P0001';
  END IF;
  IF i.revoked_at IS NOT NULL OR i.expires_at <= now() OR i.current_uses >= i.max_uses THEN
    RAISE EXCEPTION 'Invalid or expired invitation' USING ERRCODE = 'P0001';
  END IF;
  RETURN i;
END
$$;
REVOKE EXECUTE ON FUNCTION standin_private.usable_invitation(uuid, text) FROM PUBLIC;

-- A rotation completes only with an envelope for every active member holding a key: one who
-- joined after the claim would be left without the new key. The join marks the team for a new
-- rekey, and the refusal leaves that mark in place.
CREATE OR REPLACE FUNCTION public.join_team(p_team_id uuid, p_token_hash text, p_public_key text,
  p_public_key_algorithm text) RETURNS json
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  i public.team_invitations := standin_private.usable_invitation(p_team_id, p_token_hash);
  member uuid;
BEGIN
  IF standin_private.team_role(p_team_id) IS NOT NULL THEN
    RAISE EXCEPTION 'Already a team member' USING ERRCODE = 'P0001';
  END IF;
  IF p_public_key IS NULL OR length(p_public_key) > 256 THEN
    RAISE EXCEPTION 'A public key is needed' USING ERRCODE = '22023';
  END IF;
  INSERT INTO public.team_members AS m (team_id, user_id, role, status, public_key,
      public_key_algorithm, invited_by, joined_at, gsk_version)
  VALUES (p_team_id, auth.uid(), i.role, 'active', convert_to(p_public_key, 'UTF8'),
      coalesce(p_public_key_algorithm, 'X25519'), i.created_by, now(), i.gsk_version_at_creation)
  ON CONFLICT ON CONSTRAINT team_members_team_id_user_id_key DO UPDATE
    SET role = EXCLUDED.role, status = 'active', public_key = EXCLUDED.public_key,
        public_key_algorithm = EXCLUDED.public_key_algorithm, invited_by = EXCLUDED.invited_by,
        joined_at = now(), gsk_version = EXCLUDED.gsk_version, wrapped_gsk = NULL,
        gsk_wrap_nonce = NULL, gsk_wrap_ephemeral_key = NULL
  RETURNING m.id INTO member;
  UPDATE public.team_invitations SET current_uses = current_uses + 1 WHERE id = i.id;
  -- Joined while a rotation runs: that rotation has no envelope for this member.
  UPDATE public.teams SET pending_rekey = true
   WHERE id = p_team_id
     AND EXISTS (SELECT 1 FROM public.team_gsk_rotations r WHERE r.team_id = p_team_id);
  PERFORM standin_private.audit(p_team_id, 'member_joined', jsonb_build_object('role', i.role));
  RETURN json_build_object('member_id', member, 'role', i.role,
    'gsk_version', i.gsk_version_at_creation,
    'encrypted_gsk', encode(i.encrypted_gsk_for_invite, 'base64'),
    'gsk_nonce', encode(i.gsk_invite_nonce, 'base64'));
END
$$;

CREATE OR REPLACE FUNCTION public.complete_gsk_rotation(p_team_id uuid, p_new_version integer,
  p_encrypted_name text, p_name_nonce text, p_encrypted_folders text DEFAULT NULL,
  p_folders_nonce text DEFAULT NULL) RETURNS json
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  from_v integer := standin_private.require_rotation_claim(p_team_id);
  revoked integer;
BEGIN
  IF p_new_version IS DISTINCT FROM from_v + 1 THEN
    RAISE EXCEPTION 'GSK version mismatch: the new version must be %', from_v + 1
      USING ERRCODE = 'P0001';
  END IF;
  IF (SELECT gsk_version FROM public.teams WHERE id = p_team_id FOR UPDATE) <> from_v THEN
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
  UPDATE public.team_members m
     SET wrapped_gsk = s.wrapped_gsk, gsk_wrap_nonce = s.gsk_wrap_nonce,
         gsk_wrap_ephemeral_key = s.gsk_wrap_ephemeral_key, gsk_version = p_new_version
    FROM public.team_gsk_staged_members s
   WHERE s.team_id = p_team_id AND m.team_id = p_team_id AND m.user_id = s.user_id;
  UPDATE public.team_strategies t
     SET wrapped_dek = s.wrapped_dek, dek_wrap_nonce = s.dek_wrap_nonce, gsk_version = p_new_version
    FROM public.team_gsk_staged_strategies s
   WHERE s.team_id = p_team_id AND t.id = s.strategy_id;
  UPDATE public.team_training_plans t
     SET encrypted_data = s.encrypted_data, data_nonce = s.data_nonce, gsk_version = p_new_version
    FROM public.team_gsk_staged_plans s
   WHERE s.team_id = p_team_id AND t.id = s.plan_id;
  UPDATE public.team_member_positions t
     SET encrypted_position = s.encrypted_position, position_nonce = s.position_nonce,
         gsk_version = p_new_version
    FROM public.team_gsk_staged_positions s
   WHERE s.team_id = p_team_id AND t.team_id = p_team_id AND t.user_id = s.user_id;
  UPDATE public.team_thread_messages t
     SET encrypted_body = s.encrypted_body, body_nonce = s.body_nonce, gsk_version = p_new_version
    FROM public.team_gsk_staged_messages s
   WHERE s.team_id = p_team_id AND t.id = s.message_id;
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
