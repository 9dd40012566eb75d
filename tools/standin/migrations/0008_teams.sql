-- Teams: the team row, its members, audit log, invitations and the encrypted content its members
-- share. Active members read their team's rows; the owner and coaches write team content; members
-- write their own progress, results, reads and views. Roles and memberships change only through
-- the functions below, which check the caller.

ALTER TABLE public.teams
  DROP COLUMN name,
  ALTER COLUMN owner_id DROP NOT NULL,
  ADD COLUMN encrypted_name bytea,
  ADD COLUMN name_nonce bytea,
  ADD COLUMN gsk_version integer NOT NULL DEFAULT 1,
  ADD COLUMN gsk_algorithm text NOT NULL DEFAULT 'AES-256-GCM',
  ADD COLUMN pending_rekey boolean NOT NULL DEFAULT false,
  ADD COLUMN leaderboard_enabled boolean NOT NULL DEFAULT false,
  ADD COLUMN ownerless_since timestamptz,
  ADD COLUMN encrypted_folders bytea,
  ADD COLUMN folders_nonce bytea,
  ADD COLUMN folders_version integer NOT NULL DEFAULT 0,
  ADD CONSTRAINT teams_status_check CHECK (status IN ('active', 'suspended', 'archived'));

CREATE TABLE public.team_members (
  id uuid PRIMARY KEY DEFAULT extensions.gen_random_uuid(),
  team_id uuid NOT NULL REFERENCES public.teams (id) ON DELETE CASCADE,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  role text NOT NULL DEFAULT 'player' CHECK (role IN ('owner', 'coach', 'player')),
  status text NOT NULL DEFAULT 'invited' CHECK (status IN ('invited', 'active', 'suspended', 'removed')),
  public_key bytea,
  public_key_algorithm text NOT NULL DEFAULT 'X25519',
  wrapped_gsk bytea,
  gsk_wrap_nonce bytea,
  gsk_version integer,
  gsk_wrap_ephemeral_key bytea,
  invited_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
  invited_at timestamptz NOT NULL DEFAULT now(),
  joined_at timestamptz,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  CONSTRAINT team_members_team_id_user_id_key UNIQUE (team_id, user_id)
);
CREATE INDEX team_members_user_idx ON public.team_members (user_id, status);

-- The caller's role in a team while an active member; null otherwise. It reads the members with
-- the owner's rights so that the rules of team_members itself can use it.
CREATE FUNCTION standin_private.team_role(p_team_id uuid) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT m.role FROM public.team_members m
   WHERE m.team_id = p_team_id AND m.user_id = auth.uid() AND m.status = 'active'
$$;

CREATE FUNCTION standin_private.is_team_staff(p_team_id uuid) RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT coalesce(standin_private.team_role(p_team_id) IN ('owner', 'coach'), false)
$$;

CREATE TABLE public.team_audit_log (
  id uuid PRIMARY KEY DEFAULT extensions.gen_random_uuid(),
  team_id uuid NOT NULL REFERENCES public.teams (id) ON DELETE CASCADE,
  actor_id uuid REFERENCES auth.users (id) ON DELETE SET NULL,
  action text NOT NULL CHECK (length(action) BETWEEN 1 AND 64),
  details jsonb NOT NULL DEFAULT '{}',
  created_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE public.team_invitations (
  id uuid PRIMARY KEY DEFAULT extensions.gen_random_uuid(),
  team_id uuid NOT NULL REFERENCES public.teams (id) ON DELETE CASCADE,
  token_hash text NOT NULL CHECK (token_hash ~ '^[0-9a-f]{64}$'),
  encrypted_gsk_for_invite bytea,
  gsk_invite_nonce bytea,
  gsk_version_at_creation integer,
  role text NOT NULL DEFAULT 'player' CHECK (role IN ('coach', 'player')),
  max_uses integer NOT NULL DEFAULT 1 CHECK (max_uses > 0),
  current_uses integer NOT NULL DEFAULT 0,
  created_by uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now(),
  expires_at timestamptz NOT NULL,
  revoked_at timestamptz,
  encrypted_token_for_creator bytea,
  creator_token_nonce bytea,
  updated_at timestamptz NOT NULL DEFAULT now(),
  CONSTRAINT team_invitations_team_id_token_hash_key UNIQUE (team_id, token_hash)
);

CREATE TABLE public.team_notification_prefs (
  team_id uuid NOT NULL REFERENCES public.teams (id) ON DELETE CASCADE,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  plan_events boolean NOT NULL DEFAULT true,
  strategy_events boolean NOT NULL DEFAULT true,
  thread_events boolean NOT NULL DEFAULT true,
  reminders boolean NOT NULL DEFAULT true,
  updated_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (team_id, user_id)
);

-- Team content, encrypted under the team group key; written by the owner and coaches.
CREATE TABLE public.team_strategies (
  id text PRIMARY KEY DEFAULT extensions.gen_random_uuid()::text,
  team_id uuid NOT NULL REFERENCES public.teams (id) ON DELETE CASCADE,
  strategy_id text,
  folder_id text,
  wrapped_dek bytea,
  dek_wrap_nonce bytea,
  gsk_version integer,
  encrypted_data bytea,
  data_nonce bytea,
  data_size_bytes bigint,
  content_checksum text,
  shared_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
  shared_at timestamptz NOT NULL DEFAULT now(),
  updated_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
  status text NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'archived', 'deleted')),
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX team_strategies_team_idx ON public.team_strategies (team_id, shared_at DESC);

CREATE TABLE public.team_training_plans (
  id text PRIMARY KEY DEFAULT extensions.gen_random_uuid()::text,
  team_id uuid NOT NULL REFERENCES public.teams (id) ON DELETE CASCADE,
  encrypted_data bytea,
  data_nonce bytea,
  gsk_version integer,
  data_size_bytes bigint,
  plan_type text,
  status text NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'published', 'archived', 'deleted')),
  scheduled_at timestamptz,
  published_at timestamptz,
  created_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE public.team_plan_reminders (
  id uuid PRIMARY KEY DEFAULT extensions.gen_random_uuid(),
  team_id uuid NOT NULL REFERENCES public.teams (id) ON DELETE CASCADE,
  plan_id text NOT NULL REFERENCES public.team_training_plans (id) ON DELETE CASCADE,
  remind_at timestamptz NOT NULL,
  offset_minutes integer,
  created_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
  fired_at timestamptz,
  canceled_at timestamptz,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE public.team_member_positions (
  team_id uuid NOT NULL REFERENCES public.teams (id) ON DELETE CASCADE,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  encrypted_position bytea,
  position_nonce bytea,
  gsk_version integer,
  assigned_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (team_id, user_id)
);

-- Rows each member writes for themself.
CREATE TABLE public.team_plan_progress (
  plan_id text NOT NULL REFERENCES public.team_training_plans (id) ON DELETE CASCADE,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  team_id uuid NOT NULL REFERENCES public.teams (id) ON DELETE CASCADE,
  status text NOT NULL CHECK (status IN ('viewed', 'completed')),
  items_completed integer NOT NULL DEFAULT 0,
  total_items integer NOT NULL DEFAULT 0,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (plan_id, user_id)
);

CREATE TABLE public.team_exercise_results (
  id uuid PRIMARY KEY DEFAULT extensions.gen_random_uuid(),
  plan_id text NOT NULL REFERENCES public.team_training_plans (id) ON DELETE CASCADE,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  team_id uuid NOT NULL REFERENCES public.teams (id) ON DELETE CASCADE,
  item_key text NOT NULL,
  kind text,
  level integer,
  outcome text,
  response_ms integer,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE public.team_strategy_views (
  team_strategy_id text NOT NULL REFERENCES public.team_strategies (id) ON DELETE CASCADE,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  team_id uuid NOT NULL REFERENCES public.teams (id) ON DELETE CASCADE,
  view_count integer NOT NULL DEFAULT 1,
  first_viewed_at timestamptz NOT NULL DEFAULT now(),
  last_viewed_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (team_strategy_id, user_id)
);

-- Question threads: any active member opens one and writes messages under their own name.
CREATE TABLE public.team_threads (
  id uuid PRIMARY KEY DEFAULT extensions.gen_random_uuid(),
  team_id uuid NOT NULL REFERENCES public.teams (id) ON DELETE CASCADE,
  anchor_type text NOT NULL CHECK (anchor_type IN ('strategy', 'plan')),
  strategy_id text,
  plan_id text,
  frame_number integer,
  created_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
  status text NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'resolved')),
  last_message_at timestamptz NOT NULL DEFAULT now(),
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE public.team_thread_messages (
  id text PRIMARY KEY DEFAULT extensions.gen_random_uuid()::text,
  thread_id uuid NOT NULL REFERENCES public.team_threads (id) ON DELETE CASCADE,
  team_id uuid NOT NULL REFERENCES public.teams (id) ON DELETE CASCADE,
  author_id uuid REFERENCES auth.users (id) ON DELETE SET NULL,
  encrypted_body bytea,
  body_nonce bytea,
  gsk_version integer,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  deleted_at timestamptz
);

CREATE TABLE public.team_thread_reads (
  thread_id uuid NOT NULL REFERENCES public.team_threads (id) ON DELETE CASCADE,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  team_id uuid REFERENCES public.teams (id) ON DELETE CASCADE,
  last_read_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (thread_id, user_id)
);

-- The thread's team is the message's team, so a member of one team cannot post into another's.
CREATE FUNCTION standin_private.thread_team(p_thread_id uuid) RETURNS uuid
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT team_id FROM public.team_threads WHERE id = p_thread_id
$$;

-- Rules, by the kind of table.
DROP POLICY own_select ON public.teams;
DROP POLICY own_insert ON public.teams;
DROP POLICY own_update ON public.teams;
DROP POLICY own_delete ON public.teams;
REVOKE ALL ON public.teams FROM anon, authenticated;
GRANT SELECT, INSERT, DELETE ON public.teams TO authenticated;
GRANT UPDATE (leaderboard_enabled, encrypted_name, name_nonce) ON public.teams TO authenticated;
CREATE POLICY member_select ON public.teams FOR SELECT TO authenticated
  USING (owner_id = auth.uid() OR standin_private.team_role(id) IS NOT NULL);
CREATE POLICY owner_insert ON public.teams FOR INSERT TO authenticated
  WITH CHECK (owner_id = auth.uid());
CREATE POLICY staff_update ON public.teams FOR UPDATE TO authenticated
  USING (standin_private.is_team_staff(id)) WITH CHECK (standin_private.is_team_staff(id));
-- Undoing a team whose owner row could not be written.
CREATE POLICY owner_delete ON public.teams FOR DELETE TO authenticated
  USING (owner_id = auth.uid());

DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['team_members', 'team_audit_log', 'team_invitations',
      'team_notification_prefs', 'team_strategies', 'team_training_plans', 'team_plan_reminders',
      'team_member_positions', 'team_plan_progress', 'team_exercise_results', 'team_strategy_views',
      'team_threads', 'team_thread_messages', 'team_thread_reads']
  LOOP
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    IF t <> 'team_audit_log' THEN
      EXECUTE format('CREATE TRIGGER set_updated_at BEFORE INSERT OR UPDATE ON public.%I FOR EACH ROW EXECUTE FUNCTION public.set_updated_at()', t);
    END IF;
    EXECUTE format('CREATE TRIGGER announce_change AFTER INSERT OR UPDATE OR DELETE ON public.%I '
                   'FOR EACH ROW EXECUTE FUNCTION realtime.announce_change()', t);
  END LOOP;
  -- Read by the team's active members; written by its owner and coaches.
  FOREACH t IN ARRAY ARRAY['team_strategies', 'team_training_plans', 'team_plan_reminders',
      'team_member_positions']
  LOOP
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON public.%I TO authenticated', t);
    EXECUTE format('CREATE POLICY member_select ON public.%I FOR SELECT TO authenticated USING (standin_private.team_role(team_id) IS NOT NULL)', t);
    EXECUTE format('CREATE POLICY staff_insert ON public.%I FOR INSERT TO authenticated WITH CHECK (standin_private.is_team_staff(team_id))', t);
    EXECUTE format('CREATE POLICY staff_update ON public.%I FOR UPDATE TO authenticated USING (standin_private.is_team_staff(team_id)) WITH CHECK (standin_private.is_team_staff(team_id))', t);
    EXECUTE format('CREATE POLICY staff_delete ON public.%I FOR DELETE TO authenticated USING (standin_private.is_team_staff(team_id))', t);
  END LOOP;
  -- Read by the team's active members; each member writes their own rows.
  FOREACH t IN ARRAY ARRAY['team_plan_progress', 'team_exercise_results', 'team_strategy_views',
      'team_thread_reads', 'team_notification_prefs']
  LOOP
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON public.%I TO authenticated', t);
    EXECUTE format('CREATE POLICY member_select ON public.%I FOR SELECT TO authenticated USING (user_id = auth.uid() OR standin_private.team_role(team_id) IS NOT NULL)', t);
    EXECUTE format('CREATE POLICY own_insert ON public.%I FOR INSERT TO authenticated WITH CHECK (user_id = auth.uid() AND standin_private.team_role(team_id) IS NOT NULL)', t);
    EXECUTE format('CREATE POLICY own_update ON public.%I FOR UPDATE TO authenticated USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid() AND standin_private.team_role(team_id) IS NOT NULL)', t);
    EXECUTE format('CREATE POLICY own_delete ON public.%I FOR DELETE TO authenticated USING (user_id = auth.uid())', t);
  END LOOP;
END
$$;

-- A member's own notification settings are nobody else's business.
DROP POLICY member_select ON public.team_notification_prefs;
CREATE POLICY own_select ON public.team_notification_prefs FOR SELECT TO authenticated
  USING (user_id = auth.uid());

-- Members: read by the team; the owner seeds their own row when creating the team; a member sets
-- their own public key and the owner and coaches hand out wrapped keys. Roles and status move
-- through the functions.
GRANT SELECT, INSERT ON public.team_members TO authenticated;
GRANT UPDATE (public_key, public_key_algorithm, wrapped_gsk, gsk_wrap_nonce, gsk_version,
  gsk_wrap_ephemeral_key) ON public.team_members TO authenticated;
CREATE POLICY member_select ON public.team_members FOR SELECT TO authenticated
  USING (user_id = auth.uid() OR standin_private.team_role(team_id) IS NOT NULL);
CREATE POLICY owner_seed ON public.team_members FOR INSERT TO authenticated
  WITH CHECK (user_id = auth.uid() AND role = 'owner'
              AND EXISTS (SELECT 1 FROM public.teams t WHERE t.id = team_id AND t.owner_id = auth.uid()));
CREATE POLICY key_update ON public.team_members FOR UPDATE TO authenticated
  USING (user_id = auth.uid() OR standin_private.is_team_staff(team_id))
  WITH CHECK (user_id = auth.uid() OR standin_private.is_team_staff(team_id));

GRANT SELECT, INSERT ON public.team_audit_log TO authenticated;
CREATE POLICY member_select ON public.team_audit_log FOR SELECT TO authenticated
  USING (standin_private.team_role(team_id) IS NOT NULL);
CREATE POLICY member_insert ON public.team_audit_log FOR INSERT TO authenticated
  WITH CHECK (actor_id = auth.uid() AND standin_private.team_role(team_id) IS NOT NULL);

GRANT SELECT, INSERT ON public.team_invitations TO authenticated;
GRANT UPDATE (revoked_at) ON public.team_invitations TO authenticated;
CREATE POLICY staff_select ON public.team_invitations FOR SELECT TO authenticated
  USING (standin_private.is_team_staff(team_id));
CREATE POLICY staff_insert ON public.team_invitations FOR INSERT TO authenticated
  WITH CHECK (created_by = auth.uid() AND standin_private.is_team_staff(team_id));
CREATE POLICY staff_update ON public.team_invitations FOR UPDATE TO authenticated
  USING (standin_private.is_team_staff(team_id)) WITH CHECK (standin_private.is_team_staff(team_id));

GRANT SELECT, INSERT, UPDATE ON public.team_threads TO authenticated;
CREATE POLICY member_select ON public.team_threads FOR SELECT TO authenticated
  USING (standin_private.team_role(team_id) IS NOT NULL);
CREATE POLICY member_insert ON public.team_threads FOR INSERT TO authenticated
  WITH CHECK (created_by = auth.uid() AND standin_private.team_role(team_id) IS NOT NULL);
CREATE POLICY member_update ON public.team_threads FOR UPDATE TO authenticated
  USING (standin_private.team_role(team_id) IS NOT NULL)
  WITH CHECK (standin_private.team_role(team_id) IS NOT NULL);

GRANT SELECT, INSERT, UPDATE ON public.team_thread_messages TO authenticated;
CREATE POLICY member_select ON public.team_thread_messages FOR SELECT TO authenticated
  USING (standin_private.team_role(team_id) IS NOT NULL);
CREATE POLICY author_insert ON public.team_thread_messages FOR INSERT TO authenticated
  WITH CHECK (author_id = auth.uid() AND standin_private.team_role(team_id) IS NOT NULL
              AND standin_private.thread_team(thread_id) = team_id);
CREATE POLICY author_update ON public.team_thread_messages FOR UPDATE TO authenticated
  USING (author_id = auth.uid()) WITH CHECK (author_id = auth.uid());

-- The functions. Refusals carry the texts the application looks for.
CREATE FUNCTION standin_private.require_role(p_team_id uuid, p_roles text[]) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  r text := standin_private.team_role(p_team_id);
BEGIN
  PERFORM standin_private.require_uid();
  IF r IS NULL OR NOT (r = ANY (p_roles)) THEN
    RAISE EXCEPTION 'Insufficient permissions' USING ERRCODE = '42501';
  END IF;
  RETURN r;
END
$$;

CREATE FUNCTION standin_private.audit(p_team_id uuid, p_action text, p_details jsonb) RETURNS void
LANGUAGE sql AS $$
  INSERT INTO public.team_audit_log (team_id, actor_id, action, details)
  VALUES (p_team_id, auth.uid(), p_action, p_details)
$$;

CREATE FUNCTION public.get_team_member_names(p_team_id uuid)
RETURNS TABLE (user_id uuid, display_name text, handle text)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' AS $$
BEGIN
  PERFORM standin_private.require_role(p_team_id, ARRAY['owner', 'coach', 'player']);
  RETURN QUERY SELECT m.user_id, p.display_name, p.handle
    FROM public.team_members m LEFT JOIN public.user_profiles p ON p.user_id = m.user_id
   WHERE m.team_id = p_team_id AND m.status <> 'removed';
END
$$;

CREATE FUNCTION public.set_member_role(p_team_id uuid, p_user_id uuid, p_new_role text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
BEGIN
  PERFORM standin_private.require_role(p_team_id, ARRAY['owner']);
  IF p_new_role IS NULL OR p_new_role NOT IN ('coach', 'player') THEN
    RAISE EXCEPTION 'Invalid role: the owner changes only through a transfer' USING ERRCODE = '22023';
  END IF;
  UPDATE public.team_members SET role = p_new_role
   WHERE team_id = p_team_id AND user_id = p_user_id AND status = 'active' AND role <> 'owner';
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Not an active member' USING ERRCODE = 'P0001';
  END IF;
  PERFORM standin_private.audit(p_team_id, 'role_changed',
    jsonb_build_object('user_id', p_user_id, 'role', p_new_role));
END
$$;

-- The owner removes anybody else, a coach removes players. The removed member's key wrap goes, and
-- the team's key is due for rotation.
CREATE FUNCTION public.remove_team_member(p_team_id uuid, p_user_id uuid) RETURNS json
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  mine text := standin_private.require_role(p_team_id, ARRAY['owner', 'coach']);
  theirs text;
BEGIN
  SELECT role INTO theirs FROM public.team_members
   WHERE team_id = p_team_id AND user_id = p_user_id AND status <> 'removed';
  IF theirs IS NULL THEN
    RAISE EXCEPTION 'Not an active member' USING ERRCODE = 'P0001';
  END IF;
  IF theirs = 'owner' OR (mine = 'coach' AND theirs <> 'player') THEN
    RAISE EXCEPTION 'Insufficient permissions' USING ERRCODE = '42501';
  END IF;
  UPDATE public.team_members
     SET status = 'removed', wrapped_gsk = NULL, gsk_wrap_nonce = NULL,
         gsk_wrap_ephemeral_key = NULL, gsk_version = NULL
   WHERE team_id = p_team_id AND user_id = p_user_id;
  UPDATE public.teams SET pending_rekey = true WHERE id = p_team_id;
  PERFORM standin_private.audit(p_team_id, 'member_removed', jsonb_build_object('user_id', p_user_id));
  RETURN json_build_object('removed', true, 'user_id', p_user_id, 'pending_rekey', true);
END
$$;

CREATE FUNCTION public.transfer_ownership(p_team_id uuid, p_new_owner_id uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  me uuid := standin_private.require_uid();
BEGIN
  IF NOT EXISTS (SELECT 1 FROM public.teams WHERE id = p_team_id AND owner_id = me)
     OR standin_private.team_role(p_team_id) IS DISTINCT FROM 'owner' THEN
    RAISE EXCEPTION 'Insufficient permissions' USING ERRCODE = '42501';
  END IF;
  IF p_new_owner_id = me OR NOT EXISTS (SELECT 1 FROM public.team_members
      WHERE team_id = p_team_id AND user_id = p_new_owner_id AND status = 'active') THEN
    RAISE EXCEPTION 'Not an active member' USING ERRCODE = 'P0001';
  END IF;
  UPDATE public.team_members SET role = 'coach' WHERE team_id = p_team_id AND user_id = me;
  UPDATE public.team_members SET role = 'owner' WHERE team_id = p_team_id AND user_id = p_new_owner_id;
  UPDATE public.teams SET owner_id = p_new_owner_id WHERE id = p_team_id;
  PERFORM standin_private.audit(p_team_id, 'ownership_transferred',
    jsonb_build_object('from', me, 'to', p_new_owner_id));
END
$$;

CREATE FUNCTION public.dissolve_team(p_team_id uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
BEGIN
  PERFORM standin_private.require_role(p_team_id, ARRAY['owner']);
  DELETE FROM public.teams WHERE id = p_team_id;
END
$$;

CREATE FUNCTION public.leave_team(p_team_id uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  r text;
BEGIN
  PERFORM standin_private.require_uid();
  r := standin_private.team_role(p_team_id);
  IF r IS NULL THEN
    RAISE EXCEPTION 'Not an active member' USING ERRCODE = 'P0001';
  END IF;
  IF r = 'owner' THEN
    RAISE EXCEPTION 'Owner cannot leave' USING ERRCODE = 'P0001';
  END IF;
  UPDATE public.team_members
     SET status = 'removed', wrapped_gsk = NULL, gsk_wrap_nonce = NULL,
         gsk_wrap_ephemeral_key = NULL, gsk_version = NULL
   WHERE team_id = p_team_id AND user_id = auth.uid();
  UPDATE public.teams SET pending_rekey = true WHERE id = p_team_id;
  PERFORM standin_private.audit(p_team_id, 'member_left', '{}');
END
$$;

-- An active member takes over a team whose owner left.
CREATE FUNCTION public.claim_team(p_team_id uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
BEGIN
  PERFORM standin_private.require_uid();
  IF EXISTS (SELECT 1 FROM public.teams WHERE id = p_team_id AND owner_id IS NOT NULL) THEN
    RAISE EXCEPTION 'Team has an owner' USING ERRCODE = 'P0001';
  END IF;
  PERFORM standin_private.require_role(p_team_id, ARRAY['owner', 'coach', 'player']);
  UPDATE public.team_members SET role = 'coach'
   WHERE team_id = p_team_id AND role = 'owner' AND user_id <> auth.uid();
  UPDATE public.team_members SET role = 'owner' WHERE team_id = p_team_id AND user_id = auth.uid();
  UPDATE public.teams SET owner_id = auth.uid(), status = 'active', ownerless_since = NULL
   WHERE id = p_team_id;
  PERFORM standin_private.audit(p_team_id, 'team_claimed', '{}');
END
$$;

-- The folder manifest moves on only from the version its writer read.
CREATE FUNCTION public.update_team_folders(p_team_id uuid, p_expected_version integer,
  p_encrypted_folders text, p_folders_nonce text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v integer;
BEGIN
  PERFORM standin_private.require_role(p_team_id, ARRAY['owner', 'coach']);
  UPDATE public.teams
     SET encrypted_folders = convert_to(p_encrypted_folders, 'UTF8'),
         folders_nonce = convert_to(p_folders_nonce, 'UTF8'), folders_version = folders_version + 1
   WHERE id = p_team_id AND folders_version = p_expected_version
  RETURNING folders_version INTO v;
  IF v IS NULL THEN
    RAISE EXCEPTION 'Folder manifest conflict' USING ERRCODE = 'P0001';
  END IF;
  RETURN v;
END
$$;

-- The invitation a token hash opens, checked for use; the caller has a session.
CREATE FUNCTION standin_private.usable_invitation(p_team_id uuid, p_token_hash text)
RETURNS public.team_invitations LANGUAGE plpgsql AS $$
DECLARE
  i public.team_invitations;
  current_version integer;
BEGIN
  PERFORM standin_private.require_uid();
  SELECT * INTO i FROM public.team_invitations
   WHERE team_id = p_team_id AND token_hash = p_token_hash AND revoked_at IS NULL
     AND expires_at > now() AND current_uses < max_uses
   FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Invalid or expired invitation' USING ERRCODE = 'P0001';
  END IF;
  SELECT gsk_version INTO current_version FROM public.teams WHERE id = p_team_id;
  IF i.gsk_version_at_creation IS DISTINCT FROM current_version THEN
    RAISE EXCEPTION 'Invitation expired after key rotation' USING ERRCODE = 'P0001';
  END IF;
  RETURN i;
END
$$;

CREATE FUNCTION public.preview_invite(p_team_id uuid, p_token_hash text) RETURNS json
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  i public.team_invitations := standin_private.usable_invitation(p_team_id, p_token_hash);
  t public.teams;
BEGIN
  SELECT * INTO t FROM public.teams WHERE id = p_team_id;
  RETURN json_build_object('team_id', p_team_id, 'role', i.role,
    'gsk_version', i.gsk_version_at_creation,
    'encrypted_gsk', encode(i.encrypted_gsk_for_invite, 'base64'),
    'gsk_nonce', encode(i.gsk_invite_nonce, 'base64'),
    'encrypted_name', encode(t.encrypted_name, 'base64'),
    'name_nonce', encode(t.name_nonce, 'base64'),
    'expires_at', i.expires_at);
END
$$;

CREATE FUNCTION public.join_team(p_team_id uuid, p_token_hash text, p_public_key text,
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
  PERFORM standin_private.audit(p_team_id, 'member_joined', jsonb_build_object('role', i.role));
  RETURN json_build_object('member_id', member, 'role', i.role,
    'gsk_version', i.gsk_version_at_creation,
    'encrypted_gsk', encode(i.encrypted_gsk_for_invite, 'base64'),
    'gsk_nonce', encode(i.gsk_invite_nonce, 'base64'));
END
$$;

-- Functions are callable by PUBLIC when made; each is given to the roles that need it. The
-- helpers the row rules use run for every caller.
REVOKE EXECUTE ON FUNCTION standin_private.require_role(uuid, text[]),
  standin_private.audit(uuid, text, jsonb), standin_private.usable_invitation(uuid, text),
  public.get_team_member_names(uuid), public.set_member_role(uuid, uuid, text),
  public.remove_team_member(uuid, uuid), public.transfer_ownership(uuid, uuid),
  public.dissolve_team(uuid), public.leave_team(uuid), public.claim_team(uuid),
  public.update_team_folders(uuid, integer, text, text), public.preview_invite(uuid, text),
  public.join_team(uuid, text, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.get_team_member_names(uuid), public.set_member_role(uuid, uuid, text),
  public.remove_team_member(uuid, uuid), public.transfer_ownership(uuid, uuid),
  public.dissolve_team(uuid), public.leave_team(uuid), public.claim_team(uuid),
  public.update_team_folders(uuid, integer, text, text), public.preview_invite(uuid, text),
  public.join_team(uuid, text, text, text) TO authenticated;
