-- In-app messages (filled through the control port), device authorisation requests and push
-- token registration.

CREATE TABLE standin_private.app_messages (
  id text PRIMARY KEY,
  body jsonb NOT NULL, -- the message as the feed carries it, "id" included
  option_count integer NOT NULL DEFAULT 0,
  published boolean NOT NULL DEFAULT true,
  starts_at timestamptz,
  ends_at timestamptz
);

CREATE TABLE standin_private.app_message_answers (
  message_id text NOT NULL REFERENCES standin_private.app_messages (id) ON DELETE CASCADE,
  voter text NOT NULL,
  option integer NOT NULL,
  platform text,
  answered_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (message_id, voter)
);

-- Every answer given, for the rate limit.
CREATE TABLE standin_private.app_message_attempts (
  voter text NOT NULL,
  at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX app_message_attempts_voter_idx ON standin_private.app_message_attempts (voter, at);

-- The feed: every published message whose window holds now.
CREATE FUNCTION public.get_app_messages() RETURNS json
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT json_build_object('schema', 1, 'server_time', now(),
    'messages', coalesce((SELECT json_agg(m.body ORDER BY m.id) FROM standin_private.app_messages m
                           WHERE m.published AND (m.starts_at IS NULL OR m.starts_at <= now())
                             AND (m.ends_at IS NULL OR m.ends_at > now())), '[]'))
$$;

-- One answer per voter and message (a later answer replaces it); at most 10 answers a minute per
-- voter, beyond which the reply is {"error": "rate_limited"}.
CREATE FUNCTION public.answer_app_message(p_message text, p_option integer, p_voter text,
  p_platform text) RETURNS json
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  m standin_private.app_messages;
  counts json;
  total integer;
BEGIN
  SELECT * INTO m FROM standin_private.app_messages WHERE id = p_message AND published;
  IF NOT FOUND OR p_option IS NULL OR p_option < 0 OR p_option >= m.option_count
     OR p_voter IS NULL OR length(p_voter) NOT BETWEEN 8 AND 64 THEN
    RETURN json_build_object('ok', false);
  END IF;
  IF (SELECT count(*) FROM standin_private.app_message_attempts
       WHERE voter = p_voter AND at > now() - interval '1 minute') >= 10 THEN
    RETURN json_build_object('error', 'rate_limited');
  END IF;
  INSERT INTO standin_private.app_message_attempts (voter) VALUES (p_voter);
  INSERT INTO standin_private.app_message_answers AS a (message_id, voter, option, platform)
  VALUES (p_message, p_voter, p_option, left(p_platform, 32))
  ON CONFLICT (message_id, voter) DO UPDATE
    SET option = EXCLUDED.option, platform = EXCLUDED.platform, answered_at = now();
  SELECT json_agg((SELECT count(*) FROM standin_private.app_message_answers a
                    WHERE a.message_id = p_message AND a.option = o) ORDER BY o),
         (SELECT count(*) FROM standin_private.app_message_answers a WHERE a.message_id = p_message)
    INTO counts, total
    FROM generate_series(0, m.option_count - 1) AS o;
  RETURN json_build_object('ok', true, 'option', p_option, 'counts', counts, 'total', total,
    'suppressed', NOT coalesce((m.body ->> 'show_results')::boolean, true));
END
$$;

CREATE TABLE public.device_auth_requests (
  id uuid PRIMARY KEY DEFAULT extensions.gen_random_uuid(),
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  temp_public_key text NOT NULL CHECK (length(temp_public_key) <= 64),
  challenge text NOT NULL CHECK (length(challenge) <= 64),
  status text NOT NULL DEFAULT 'pending'
    CHECK (status IN ('pending', 'awaiting_approval', 'approved', 'rejected', 'expired')),
  expires_at timestamptz NOT NULL,
  requesting_device_id text,
  requesting_device_name text,
  requesting_device_public_key text CHECK (length(requesting_device_public_key) <= 64),
  encrypted_keys text,
  approving_device_id text,
  completed_at timestamptz,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);

-- A request starts pending and moves only forward: pending to awaiting_approval to approved or
-- rejected, or pending to rejected; nothing changes once it has expired or been decided, and its
-- identity (account, temporary key, challenge, expiry) never changes.
CREATE FUNCTION standin_private.guard_device_auth_request() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  -- Seed statements of the control port run as the database owner and may set any state.
  IF current_user NOT IN ('anon', 'authenticated') THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'INSERT' THEN
    IF NEW.status <> 'pending' OR NEW.encrypted_keys IS NOT NULL THEN
      RAISE EXCEPTION 'A device authorisation request starts pending' USING ERRCODE = '22023';
    END IF;
    RETURN NEW;
  END IF;
  IF OLD.expires_at <= now() THEN
    RAISE EXCEPTION 'Device authorisation request expired' USING ERRCODE = '22023';
  END IF;
  IF NEW.user_id IS DISTINCT FROM OLD.user_id OR NEW.temp_public_key IS DISTINCT FROM OLD.temp_public_key
     OR NEW.challenge IS DISTINCT FROM OLD.challenge OR NEW.expires_at IS DISTINCT FROM OLD.expires_at
     OR NEW.created_at IS DISTINCT FROM OLD.created_at THEN
    RAISE EXCEPTION 'A device authorisation request keeps its identity' USING ERRCODE = '22023';
  END IF;
  IF NOT ((OLD.status = 'pending' AND NEW.status IN ('awaiting_approval', 'rejected'))
          OR (OLD.status = 'awaiting_approval' AND NEW.status IN ('approved', 'rejected'))) THEN
    RAISE EXCEPTION 'Invalid status change from % to %', OLD.status, NEW.status
      USING ERRCODE = '22023';
  END IF;
  IF NEW.encrypted_keys IS NOT NULL AND NEW.status <> 'approved' THEN
    RAISE EXCEPTION 'Keys travel only with an approval' USING ERRCODE = '22023';
  END IF;
  RETURN NEW;
END
$$;

ALTER TABLE public.device_auth_requests ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.device_auth_requests TO authenticated;
CREATE POLICY own_select ON public.device_auth_requests FOR SELECT TO authenticated USING (user_id = auth.uid());
CREATE POLICY own_insert ON public.device_auth_requests FOR INSERT TO authenticated WITH CHECK (user_id = auth.uid());
CREATE POLICY own_update ON public.device_auth_requests FOR UPDATE TO authenticated USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid());
CREATE POLICY own_delete ON public.device_auth_requests FOR DELETE TO authenticated USING (user_id = auth.uid());
CREATE TRIGGER guard BEFORE INSERT OR UPDATE ON public.device_auth_requests
  FOR EACH ROW EXECUTE FUNCTION standin_private.guard_device_auth_request();
CREATE TRIGGER set_updated_at BEFORE INSERT OR UPDATE ON public.device_auth_requests
  FOR EACH ROW EXECUTE FUNCTION public.set_updated_at();
CREATE TRIGGER announce_change AFTER INSERT OR UPDATE OR DELETE ON public.device_auth_requests
  FOR EACH ROW EXECUTE FUNCTION realtime.announce_change();

-- One push token per account and installation; a new token replaces the old one.
CREATE FUNCTION public.register_device_token(p_device_id text, p_fcm_token text, p_platform text,
  p_locale text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF coalesce(length(p_device_id), 0) NOT BETWEEN 1 AND 128
     OR coalesce(length(p_fcm_token), 0) NOT BETWEEN 1 AND 4096 THEN
    RAISE EXCEPTION 'A device id and a token are needed' USING ERRCODE = '22023';
  END IF;
  INSERT INTO public.device_tokens AS t (user_id, device_id, fcm_token, platform, locale)
  VALUES (standin_private.require_uid(), p_device_id, p_fcm_token, left(p_platform, 32),
    left(p_locale, 35))
  ON CONFLICT ON CONSTRAINT device_tokens_user_device_key DO UPDATE
    SET fcm_token = EXCLUDED.fcm_token, platform = EXCLUDED.platform, locale = EXCLUDED.locale;
END
$$;

-- Functions are callable by PUBLIC when made; each is given to the roles that need it.
REVOKE EXECUTE ON FUNCTION public.get_app_messages(), public.answer_app_message(text, integer, text, text),
  public.register_device_token(text, text, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.get_app_messages(), public.answer_app_message(text, integer, text, text)
  TO anon, authenticated;
GRANT EXECUTE ON FUNCTION public.register_device_token(text, text, text, text) TO authenticated;
