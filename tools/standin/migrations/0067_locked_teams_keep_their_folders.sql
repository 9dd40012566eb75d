-- A locked team's folder tree is read-only as its other content is: the folder function writes
-- with the owner's rights, past the rule that holds the team's rows.
CREATE OR REPLACE FUNCTION public.update_team_folders(p_team_id uuid, p_expected_version integer,
  p_encrypted_folders text, p_folders_nonce text, p_gsk_version integer) RETURNS json
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  current_version integer;
  v integer;
BEGIN
  PERFORM standin_private.require_role(p_team_id, ARRAY['owner', 'coach']);
  IF NOT standin_private.team_accepts_writes(p_team_id) THEN
    RAISE EXCEPTION 'Team is read-only: its owner left' USING ERRCODE = 'P0001';
  END IF;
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
