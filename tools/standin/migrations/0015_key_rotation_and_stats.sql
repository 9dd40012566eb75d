-- Team key rotation: one owner or coach claims the rotation of the team's current key version,
-- stages every re-encrypted value, and completion switches the team and all staged rows to the
-- new version in one transaction. Nothing staged is visible in the team's rows before then.
-- Also the team's viewing figures and a player's counters.

CREATE TABLE public.team_gsk_rotations (
  team_id uuid PRIMARY KEY REFERENCES public.teams (id) ON DELETE CASCADE,
  from_version integer NOT NULL,
  claimed_by uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  claimed_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE public.team_gsk_staged_members (
  team_id uuid NOT NULL REFERENCES public.team_gsk_rotations (team_id) ON DELETE CASCADE,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  wrapped_gsk bytea NOT NULL,
  gsk_wrap_nonce bytea NOT NULL,
  gsk_wrap_ephemeral_key bytea NOT NULL,
  updated_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (team_id, user_id)
);

CREATE TABLE public.team_gsk_staged_strategies (
  team_id uuid NOT NULL REFERENCES public.team_gsk_rotations (team_id) ON DELETE CASCADE,
  strategy_id text NOT NULL REFERENCES public.team_strategies (id) ON DELETE CASCADE,
  wrapped_dek bytea NOT NULL,
  dek_wrap_nonce bytea NOT NULL,
  updated_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (team_id, strategy_id)
);

CREATE TABLE public.team_gsk_staged_plans (
  team_id uuid NOT NULL REFERENCES public.team_gsk_rotations (team_id) ON DELETE CASCADE,
  plan_id text NOT NULL REFERENCES public.team_training_plans (id) ON DELETE CASCADE,
  encrypted_data bytea NOT NULL,
  data_nonce bytea NOT NULL,
  updated_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (team_id, plan_id)
);

CREATE TABLE public.team_gsk_staged_positions (
  team_id uuid NOT NULL REFERENCES public.team_gsk_rotations (team_id) ON DELETE CASCADE,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  encrypted_position bytea NOT NULL,
  position_nonce bytea NOT NULL,
  updated_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (team_id, user_id)
);

CREATE TABLE public.team_gsk_staged_messages (
  team_id uuid NOT NULL REFERENCES public.team_gsk_rotations (team_id) ON DELETE CASCADE,
  message_id text NOT NULL REFERENCES public.team_thread_messages (id) ON DELETE CASCADE,
  encrypted_body bytea NOT NULL,
  body_nonce bytea NOT NULL,
  updated_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (team_id, message_id)
);

-- Written only through the functions below; the owner and coaches may look at a rotation in
-- progress, nobody else sees it.
DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['team_gsk_rotations', 'team_gsk_staged_members',
      'team_gsk_staged_strategies', 'team_gsk_staged_plans', 'team_gsk_staged_positions',
      'team_gsk_staged_messages']
  LOOP
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('REVOKE ALL ON public.%I FROM anon, authenticated', t);
    EXECUTE format('GRANT SELECT ON public.%I TO authenticated', t);
    EXECUTE format('CREATE POLICY staff_select ON public.%I FOR SELECT TO authenticated USING (standin_private.is_team_staff(team_id))', t);
    EXECUTE format('CREATE TRIGGER set_updated_at BEFORE INSERT OR UPDATE ON public.%I FOR EACH ROW EXECUTE FUNCTION public.set_updated_at()', t);
    EXECUTE format('CREATE TRIGGER announce_change AFTER INSERT OR UPDATE OR DELETE ON public.%I '
                   'FOR EACH ROW EXECUTE FUNCTION realtime.announce_change()', t);
  END LOOP;
END
$$;

-- The caller's claim on the team's rotation; refused when another holds it or none was made.
CREATE FUNCTION standin_private.require_rotation_claim(p_team_id uuid) RETURNS integer
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v integer;
BEGIN
  PERFORM standin_private.require_role(p_team_id, ARRAY['owner', 'coach']);
  SELECT from_version INTO v FROM public.team_gsk_rotations
   WHERE team_id = p_team_id AND claimed_by = auth.uid();
  IF v IS NULL THEN
    RAISE EXCEPTION 'No rotation claimed for this team' USING ERRCODE = 'P0001';
  END IF;
  RETURN v;
END
$$;

-- A claim older than ten minutes is abandoned: another rotator may take it over.
CREATE FUNCTION public.claim_gsk_rotation(p_team_id uuid, p_from_version integer) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  current_version integer;
  holder uuid;
  held_since timestamptz;
BEGIN
  PERFORM standin_private.require_role(p_team_id, ARRAY['owner', 'coach']);
  SELECT gsk_version INTO current_version FROM public.teams WHERE id = p_team_id FOR UPDATE;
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
  INSERT INTO public.team_gsk_rotations (team_id, from_version, claimed_by)
  VALUES (p_team_id, p_from_version, auth.uid());
END
$$;

CREATE FUNCTION public.stage_member_envelope(p_team_id uuid, p_user_id uuid, p_wrapped_gsk text,
  p_gsk_wrap_nonce text, p_ephemeral_key text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
BEGIN
  PERFORM standin_private.require_rotation_claim(p_team_id);
  IF NOT EXISTS (SELECT 1 FROM public.team_members
                  WHERE team_id = p_team_id AND user_id = p_user_id AND status = 'active') THEN
    RAISE EXCEPTION 'Not an active member' USING ERRCODE = 'P0001';
  END IF;
  INSERT INTO public.team_gsk_staged_members AS s
    (team_id, user_id, wrapped_gsk, gsk_wrap_nonce, gsk_wrap_ephemeral_key)
  VALUES (p_team_id, p_user_id, convert_to(p_wrapped_gsk, 'UTF8'),
          convert_to(p_gsk_wrap_nonce, 'UTF8'), convert_to(p_ephemeral_key, 'UTF8'))
  ON CONFLICT (team_id, user_id) DO UPDATE
    SET wrapped_gsk = excluded.wrapped_gsk, gsk_wrap_nonce = excluded.gsk_wrap_nonce,
        gsk_wrap_ephemeral_key = excluded.gsk_wrap_ephemeral_key;
END
$$;

CREATE FUNCTION public.stage_strategy_dek(p_team_id uuid, p_strategy_id text, p_wrapped_dek text,
  p_dek_wrap_nonce text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
BEGIN
  PERFORM standin_private.require_rotation_claim(p_team_id);
  IF NOT EXISTS (SELECT 1 FROM public.team_strategies
                  WHERE id = p_strategy_id AND team_id = p_team_id) THEN
    RAISE EXCEPTION 'Team strategy not found' USING ERRCODE = 'P0002';
  END IF;
  INSERT INTO public.team_gsk_staged_strategies (team_id, strategy_id, wrapped_dek, dek_wrap_nonce)
  VALUES (p_team_id, p_strategy_id, convert_to(p_wrapped_dek, 'UTF8'),
          convert_to(p_dek_wrap_nonce, 'UTF8'))
  ON CONFLICT (team_id, strategy_id) DO UPDATE
    SET wrapped_dek = excluded.wrapped_dek, dek_wrap_nonce = excluded.dek_wrap_nonce;
END
$$;

CREATE FUNCTION public.stage_plan_payload(p_team_id uuid, p_plan_id text, p_encrypted_data text,
  p_data_nonce text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
BEGIN
  PERFORM standin_private.require_rotation_claim(p_team_id);
  IF NOT EXISTS (SELECT 1 FROM public.team_training_plans
                  WHERE id = p_plan_id AND team_id = p_team_id) THEN
    RAISE EXCEPTION 'Training plan not found' USING ERRCODE = 'P0002';
  END IF;
  INSERT INTO public.team_gsk_staged_plans (team_id, plan_id, encrypted_data, data_nonce)
  VALUES (p_team_id, p_plan_id, convert_to(p_encrypted_data, 'UTF8'),
          convert_to(p_data_nonce, 'UTF8'))
  ON CONFLICT (team_id, plan_id) DO UPDATE
    SET encrypted_data = excluded.encrypted_data, data_nonce = excluded.data_nonce;
END
$$;

CREATE FUNCTION public.stage_position_payload(p_team_id uuid, p_user_id uuid,
  p_encrypted_position text, p_position_nonce text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
BEGIN
  PERFORM standin_private.require_rotation_claim(p_team_id);
  IF NOT EXISTS (SELECT 1 FROM public.team_member_positions
                  WHERE team_id = p_team_id AND user_id = p_user_id) THEN
    RAISE EXCEPTION 'Member position not found' USING ERRCODE = 'P0002';
  END IF;
  INSERT INTO public.team_gsk_staged_positions AS s
    (team_id, user_id, encrypted_position, position_nonce)
  VALUES (p_team_id, p_user_id, convert_to(p_encrypted_position, 'UTF8'),
          convert_to(p_position_nonce, 'UTF8'))
  ON CONFLICT (team_id, user_id) DO UPDATE
    SET encrypted_position = excluded.encrypted_position, position_nonce = excluded.position_nonce;
END
$$;

-- Items: [{"id", "body", "nonce"}]; the number staged. Messages of another team are refused.
CREATE FUNCTION public.stage_thread_messages(p_team_id uuid, p_items jsonb) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  item jsonb;
  n integer := 0;
BEGIN
  PERFORM standin_private.require_rotation_claim(p_team_id);
  IF p_items IS NULL OR jsonb_typeof(p_items) <> 'array' THEN
    RAISE EXCEPTION 'p_items must be a list' USING ERRCODE = '22023';
  END IF;
  FOR item IN SELECT value FROM jsonb_array_elements(p_items) LOOP
    IF jsonb_typeof(item) <> 'object' OR jsonb_typeof(item -> 'id') <> 'string'
       OR jsonb_typeof(item -> 'body') <> 'string' OR jsonb_typeof(item -> 'nonce') <> 'string' THEN
      RAISE EXCEPTION 'each item needs the texts id, body and nonce' USING ERRCODE = '22023';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM public.team_thread_messages
                    WHERE id = item ->> 'id' AND team_id = p_team_id) THEN
      RAISE EXCEPTION 'Thread message not found' USING ERRCODE = 'P0002';
    END IF;
    INSERT INTO public.team_gsk_staged_messages (team_id, message_id, encrypted_body, body_nonce)
    VALUES (p_team_id, item ->> 'id', convert_to(item ->> 'body', 'UTF8'),
            convert_to(item ->> 'nonce', 'UTF8'))
    ON CONFLICT (team_id, message_id) DO UPDATE
      SET encrypted_body = excluded.encrypted_body, body_nonce = excluded.body_nonce;
    n := n + 1;
  END LOOP;
  RETURN n;
END
$$;

-- Switches the team to the new version: every staged value replaces its row's, open (unexpired,
-- not used up) invitations made under an older key are revoked, the pending-rekey mark is cleared and the claim ends.
CREATE FUNCTION public.complete_gsk_rotation(p_team_id uuid, p_new_version integer,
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

-- Viewing figures of the team's plays for its owner and coaches: the team's totals, or one
-- play's with each viewer. The views table records views only, so the completion figures count
-- the players who opened a play against the team's active players.
CREATE FUNCTION public.get_team_strategy_stats(p_team_id uuid, p_team_strategy_id text DEFAULT NULL)
RETURNS json
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  players integer;
  result json;
BEGIN
  PERFORM standin_private.require_role(p_team_id, ARRAY['owner', 'coach']);
  SELECT count(*) INTO players FROM public.team_members
   WHERE team_id = p_team_id AND status = 'active' AND role = 'player';
  IF p_team_strategy_id IS NULL THEN
    SELECT json_build_object(
        'team_id', p_team_id,
        'total_strategies', (SELECT count(*) FROM public.team_strategies
                              WHERE team_id = p_team_id AND status = 'active'),
        'total_views', coalesce((SELECT sum(view_count) FROM public.team_strategy_views
                                  WHERE team_id = p_team_id), 0),
        'unique_viewers', (SELECT count(DISTINCT user_id) FROM public.team_strategy_views
                            WHERE team_id = p_team_id),
        'strategies_with_views', (SELECT count(DISTINCT team_strategy_id)
                                    FROM public.team_strategy_views WHERE team_id = p_team_id),
        'avg_completion_rate', coalesce((
          SELECT avg(CASE WHEN players = 0 THEN 0.0
                          ELSE (SELECT count(*) FROM public.team_strategy_views v
                                 WHERE v.team_strategy_id = s.id)::float8 / players END)
            FROM public.team_strategies s WHERE s.team_id = p_team_id AND s.status = 'active'), 0.0))
      INTO result;
    RETURN result;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM public.team_strategies
                  WHERE id = p_team_strategy_id AND team_id = p_team_id) THEN
    RAISE EXCEPTION 'Team strategy not found' USING ERRCODE = 'P0002';
  END IF;
  SELECT json_build_object(
      'strategy_id', p_team_strategy_id,
      'total_views', coalesce(sum(v.view_count), 0),
      'unique_viewers', count(v.user_id),
      'avg_duration_seconds', 0.0,
      'completed_count', count(v.user_id),
      'needs_clarification_count', 0,
      'viewer_breakdown', coalesce(json_agg(json_build_object(
          'viewer_id', v.user_id, 'display_name', p.display_name, 'view_count', v.view_count,
          'last_viewed', v.last_viewed_at, 'latest_status', 'viewed')
          ORDER BY v.last_viewed_at DESC, v.user_id) FILTER (WHERE v.user_id IS NOT NULL), '[]'),
      'clarifications', '[]'::json)
    INTO result
    FROM public.team_strategy_views v
    LEFT JOIN public.user_profiles p ON p.user_id = v.user_id
   WHERE v.team_strategy_id = p_team_strategy_id;
  RETURN result;
END
$$;

-- The caller's own counters in one team.
CREATE FUNCTION public.get_player_gamification_stats(p_team_id uuid) RETURNS json
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  me uuid;
  week_start timestamptz := date_trunc('week', now() AT TIME ZONE 'UTC') AT TIME ZONE 'UTC';
  plans integer;
BEGIN
  PERFORM standin_private.require_role(p_team_id, ARRAY['owner', 'coach', 'player']);
  me := auth.uid();
  SELECT count(*) INTO plans FROM public.team_plan_progress
   WHERE team_id = p_team_id AND user_id = me AND status = 'completed';
  RETURN json_build_object(
    'total_views', coalesce((SELECT sum(view_count) FROM public.team_strategy_views
                              WHERE team_id = p_team_id AND user_id = me), 0),
    'total_completions', plans,
    'total_watch_time_seconds', 0,
    'first_view_completions', 0,
    'plans_completed', plans,
    'exercises_right', (SELECT count(*) FROM public.team_exercise_results
                         WHERE team_id = p_team_id AND user_id = me AND outcome = 'right'),
    'unlocked_achievement_ids', coalesce((SELECT json_agg(achievement_id ORDER BY unlocked_at, achievement_id)
                                           FROM public.team_player_achievements
                                          WHERE team_id = p_team_id AND player_id = me), '[]'),
    'total_points', coalesce((SELECT sum(points_awarded) FROM public.team_player_achievements
                               WHERE team_id = p_team_id AND player_id = me), 0),
    'weekly_points', coalesce((SELECT sum(points_awarded) FROM public.team_player_achievements
                                WHERE team_id = p_team_id AND player_id = me
                                  AND unlocked_at >= week_start), 0));
END
$$;

REVOKE EXECUTE ON FUNCTION public.claim_gsk_rotation(uuid, integer),
  public.stage_member_envelope(uuid, uuid, text, text, text),
  public.stage_strategy_dek(uuid, text, text, text), public.stage_plan_payload(uuid, text, text, text),
  public.stage_position_payload(uuid, uuid, text, text), public.stage_thread_messages(uuid, jsonb),
  public.complete_gsk_rotation(uuid, integer, text, text, text, text),
  public.get_team_strategy_stats(uuid, text), public.get_player_gamification_stats(uuid),
  standin_private.require_rotation_claim(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.claim_gsk_rotation(uuid, integer),
  public.stage_member_envelope(uuid, uuid, text, text, text),
  public.stage_strategy_dek(uuid, text, text, text), public.stage_plan_payload(uuid, text, text, text),
  public.stage_position_payload(uuid, uuid, text, text), public.stage_thread_messages(uuid, jsonb),
  public.complete_gsk_rotation(uuid, integer, text, text, text, text),
  public.get_team_strategy_stats(uuid, text), public.get_player_gamification_stats(uuid),
  standin_private.require_rotation_claim(uuid) TO authenticated;
