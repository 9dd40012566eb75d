-- Product analytics: the events a signed-in account uploads through ingest_events. Every row is
-- stored under the caller's own id, never an id the rows carry; an account reads only its own.

CREATE TABLE public.analytics_events (
  id uuid PRIMARY KEY,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  name text NOT NULL,
  props jsonb NOT NULL,
  client_ts timestamptz NOT NULL,
  session_id text NOT NULL,
  seq bigint NOT NULL,
  app_version text NOT NULL DEFAULT '',
  platform text NOT NULL DEFAULT '',
  role text NOT NULL DEFAULT '',
  device_id text NOT NULL DEFAULT '',
  pre_account boolean NOT NULL DEFAULT false,
  schema integer NOT NULL DEFAULT 1,
  received_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX analytics_events_user_idx ON public.analytics_events (user_id, received_at);

ALTER TABLE public.analytics_events ENABLE ROW LEVEL SECURITY;
GRANT SELECT ON public.analytics_events TO authenticated;
CREATE POLICY own_select ON public.analytics_events FOR SELECT TO authenticated
  USING (user_id = auth.uid());

-- The call rate each account may use; the control port changes it.
CREATE TABLE standin_private.ingest_settings (
  only_row boolean PRIMARY KEY DEFAULT true CHECK (only_row),
  calls_per_minute integer NOT NULL DEFAULT 120,
  retry_after_s integer NOT NULL DEFAULT 60
);
INSERT INTO standin_private.ingest_settings DEFAULT VALUES;

CREATE TABLE standin_private.ingest_calls (
  user_id uuid NOT NULL,
  at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX ingest_calls_user_idx ON standin_private.ingest_calls (user_id, at);

-- Why a row cannot be stored, or null when it can.
CREATE FUNCTION standin_private.ingest_row_problem(p_row jsonb) RETURNS text
LANGUAGE plpgsql IMMUTABLE SET search_path = '' AS $$
DECLARE
  prop record;
BEGIN
  IF jsonb_typeof(p_row) IS DISTINCT FROM 'object' THEN
    RETURN 'not_an_object';
  END IF;
  IF jsonb_typeof(p_row -> 'id') IS DISTINCT FROM 'string'
     OR (p_row ->> 'id') !~ '^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$' THEN
    RETURN 'bad_id';
  END IF;
  IF jsonb_typeof(p_row -> 'name') IS DISTINCT FROM 'string'
     OR (p_row ->> 'name') !~ '^[a-z][a-z0-9_]{0,63}$' THEN
    RETURN 'bad_name';
  END IF;
  IF jsonb_typeof(p_row -> 'props') IS DISTINCT FROM 'object' THEN
    RETURN 'bad_props';
  END IF;
  FOR prop IN SELECT key, value FROM jsonb_each(p_row -> 'props') LOOP
    IF length(prop.key) > 64 OR prop.key !~ '^[a-z][a-z0-9_]*$' THEN
      RETURN 'bad_props';
    END IF;
    IF jsonb_typeof(prop.value) = 'string' THEN
      IF length(prop.value #>> '{}') > 64 THEN
        RETURN 'bad_props';
      END IF;
    ELSIF jsonb_typeof(prop.value) = 'number' THEN
      IF (prop.value #>> '{}') !~ '^-?[0-9]{1,18}$' THEN
        RETURN 'bad_props';
      END IF;
    ELSIF jsonb_typeof(prop.value) IS DISTINCT FROM 'boolean' THEN
      RETURN 'bad_props';
    END IF;
  END LOOP;
  IF jsonb_typeof(p_row -> 'client_ts') IS DISTINCT FROM 'string'
     OR (p_row ->> 'client_ts') !~ '^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{1,6})?Z$' THEN
    RETURN 'bad_client_ts';
  END IF;
  IF jsonb_typeof(p_row -> 'session_id') IS DISTINCT FROM 'string'
     OR length(p_row ->> 'session_id') NOT BETWEEN 1 AND 64 THEN
    RETURN 'bad_session_id';
  END IF;
  IF jsonb_typeof(p_row -> 'seq') IS DISTINCT FROM 'number'
     OR (p_row ->> 'seq') !~ '^[0-9]{1,18}$' THEN
    RETURN 'bad_seq';
  END IF;
  IF (p_row ? 'pre_account') AND jsonb_typeof(p_row -> 'pre_account') IS DISTINCT FROM 'boolean' THEN
    RETURN 'bad_pre_account';
  END IF;
  IF EXISTS (SELECT 1 FROM unnest(ARRAY['app_version', 'platform', 'role', 'device_id']) AS k
              WHERE (p_row ? k) AND (jsonb_typeof(p_row -> k) IS DISTINCT FROM 'string'
                                     OR length(p_row ->> k) > 64)) THEN
    RETURN 'bad_context';
  END IF;
  BEGIN
    PERFORM (p_row ->> 'client_ts')::timestamptz;
  EXCEPTION WHEN others THEN
    RETURN 'bad_client_ts';
  END;
  RETURN NULL;
END
$$;

-- Stores a batch of 1 to 200 events of a real (not anonymous) signed-in account, each once by
-- id. Answers {"accepted": n, "rejected": [{"id", "reason"}]}, or {"error": "rate_limited",
-- "retry_after_s": n} past the account's call rate.
CREATE FUNCTION public.ingest_events(p_events jsonb) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  caller uuid := auth.uid();
  settings standin_private.ingest_settings;
  item jsonb;
  problem text;
  rejected jsonb := '[]'::jsonb;
  accepted integer := 0;
BEGIN
  IF caller IS NULL OR NOT EXISTS (
      SELECT 1 FROM auth.users u WHERE u.id = caller AND NOT u.is_anonymous) THEN
    RAISE EXCEPTION 'not_eligible' USING ERRCODE = '42501';
  END IF;
  IF jsonb_typeof(p_events) IS DISTINCT FROM 'array'
     OR jsonb_array_length(p_events) NOT BETWEEN 1 AND 200 THEN
    RAISE EXCEPTION 'p_events must hold 1 to 200 events' USING ERRCODE = 'P0001';
  END IF;
  SELECT * INTO settings FROM standin_private.ingest_settings;
  DELETE FROM standin_private.ingest_calls WHERE at < now() - interval '1 minute';
  IF (SELECT count(*) FROM standin_private.ingest_calls WHERE user_id = caller)
       >= settings.calls_per_minute THEN
    RETURN jsonb_build_object('error', 'rate_limited', 'retry_after_s', settings.retry_after_s);
  END IF;
  INSERT INTO standin_private.ingest_calls (user_id) VALUES (caller);
  FOR item IN SELECT value FROM jsonb_array_elements(p_events) LOOP
    problem := standin_private.ingest_row_problem(item);
    IF problem IS NOT NULL THEN
      rejected := rejected || jsonb_build_array(jsonb_build_object(
        'id', CASE WHEN jsonb_typeof(item) = 'object' AND jsonb_typeof(item -> 'id') = 'string'
                   THEN left(item ->> 'id', 64) END,
        'reason', problem));
      CONTINUE;
    END IF;
    INSERT INTO public.analytics_events (id, user_id, name, props, client_ts, session_id, seq,
        app_version, platform, role, device_id, pre_account, schema)
      VALUES ((item ->> 'id')::uuid, caller, item ->> 'name', item -> 'props',
        (item ->> 'client_ts')::timestamptz, item ->> 'session_id', (item ->> 'seq')::bigint,
        coalesce(item ->> 'app_version', ''), coalesce(item ->> 'platform', ''),
        coalesce(item ->> 'role', ''), coalesce(item ->> 'device_id', ''),
        coalesce((item ->> 'pre_account')::boolean, false),
        CASE WHEN jsonb_typeof(item -> 'schema') = 'number'
                  AND (item ->> 'schema') ~ '^[0-9]{1,9}$'
             THEN (item ->> 'schema')::integer ELSE 1 END)
      ON CONFLICT (id) DO NOTHING;
    accepted := accepted + 1;
  END LOOP;
  RETURN jsonb_build_object('accepted', accepted, 'rejected', rejected);
END
$$;

REVOKE ALL ON FUNCTION standin_private.ingest_row_problem(jsonb) FROM PUBLIC;
REVOKE ALL ON FUNCTION public.ingest_events(jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.ingest_events(jsonb) TO anon, authenticated;
