-- Live links and the per-user mirrors of the links a user made and the live copies a user took.
-- The link's own functions come with the sharing tables; here is what the mirrors need.

CREATE FUNCTION standin_private.new_share_id() RETURNS text LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  alphabet constant text := 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
  bytes bytea;
  out text := '';
  b int;
BEGIN
  -- 62 letters and digits without modulo bias: bytes of 248 and above are drawn again.
  WHILE length(out) < 12 LOOP
    bytes := extensions.gen_random_bytes(16);
    FOR i IN 0 .. 15 LOOP
      b := get_byte(bytes, i);
      IF b < 248 AND length(out) < 12 THEN
        out := out || substr(alphabet, b % 62 + 1, 1);
      END IF;
    END LOOP;
  END LOOP;
  RETURN out;
END
$$;

CREATE TABLE public.strategy_shares (
  id uuid PRIMARY KEY DEFAULT extensions.gen_random_uuid(),
  share_id text NOT NULL UNIQUE DEFAULT standin_private.new_share_id()
    CHECK (share_id ~ '^[A-Za-z0-9]{12}$'),
  strategy_id text NOT NULL REFERENCES public.strategies (id) ON DELETE CASCADE,
  owner_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  encrypted_ssk_share text NOT NULL,
  ssk_share_nonce text NOT NULL,
  encrypted_strategy text NOT NULL,
  strategy_nonce text NOT NULL,
  content_checksum text,
  allow_copying boolean NOT NULL DEFAULT true,
  allow_editing boolean NOT NULL DEFAULT false,
  expires_at timestamptz,
  max_views integer CHECK (max_views IS NULL OR max_views > 0),
  current_views integer NOT NULL DEFAULT 0,
  import_count integer NOT NULL DEFAULT 0,
  expired_hits integer NOT NULL DEFAULT 0,
  revoked_at timestamptz,
  last_accessed_at timestamptz,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX strategy_shares_owner_idx ON public.strategy_shares (owner_id, created_at DESC);
CREATE INDEX strategy_shares_strategy_idx ON public.strategy_shares (strategy_id);

-- The mirrors' share_id references the public id, so a row for a link that is gone is refused
-- (23503) and rows go with their link.
CREATE TABLE public.user_owned_shares (
  id text PRIMARY KEY,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  share_id text NOT NULL REFERENCES public.strategy_shares (share_id) ON DELETE CASCADE,
  encrypted_ssk text NOT NULL,
  ssk_nonce text NOT NULL,
  strategy_id text NOT NULL,
  encrypted_share_name text,
  share_name_nonce text,
  encrypted_share_key text,
  share_key_nonce text,
  last_known_checksum text,
  last_synced_at timestamptz,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  encryption_version integer NOT NULL DEFAULT 1,
  CONSTRAINT user_owned_shares_user_id_share_id_key UNIQUE (user_id, share_id)
);

-- A received row outlives nothing it needs: the link may end before the row is removed.
CREATE TABLE public.user_received_shares (
  id text PRIMARY KEY,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  share_id text NOT NULL,
  encrypted_share_key text NOT NULL,
  share_key_nonce text NOT NULL,
  cached_strategy_id text NOT NULL,
  last_known_checksum text,
  last_synced_at timestamptz,
  import_type text NOT NULL DEFAULT 'authenticated',
  imported_at timestamptz NOT NULL DEFAULT now(),
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  encryption_version integer NOT NULL DEFAULT 1,
  CONSTRAINT user_received_shares_user_id_share_id_key UNIQUE (user_id, share_id)
);

DO $$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT * FROM (VALUES ('strategy_shares', 'owner_id'), ('user_owned_shares', 'user_id'),
      ('user_received_shares', 'user_id')) AS v (name, owner)
  LOOP
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t.name);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON public.%I TO authenticated', t.name);
    EXECUTE format('CREATE POLICY own_select ON public.%I FOR SELECT TO authenticated USING (%I = auth.uid())', t.name, t.owner);
    EXECUTE format('CREATE POLICY own_insert ON public.%I FOR INSERT TO authenticated WITH CHECK (%I = auth.uid())', t.name, t.owner);
    EXECUTE format('CREATE POLICY own_update ON public.%I FOR UPDATE TO authenticated USING (%I = auth.uid()) WITH CHECK (%I = auth.uid())', t.name, t.owner, t.owner);
    EXECUTE format('CREATE POLICY own_delete ON public.%I FOR DELETE TO authenticated USING (%I = auth.uid())', t.name, t.owner);
    EXECUTE format('CREATE TRIGGER set_updated_at BEFORE INSERT OR UPDATE ON public.%I FOR EACH ROW EXECUTE FUNCTION public.set_updated_at()', t.name);
    EXECUTE format('CREATE TRIGGER announce_change AFTER INSERT OR UPDATE OR DELETE ON public.%I '
                   'FOR EACH ROW EXECUTE FUNCTION realtime.announce_change()', t.name);
  END LOOP;
END
$$;

-- Counters, the public id and the backend's own columns move only through the sharing functions.
REVOKE UPDATE ON public.strategy_shares FROM authenticated;
GRANT UPDATE (allow_copying, allow_editing, expires_at, max_views, revoked_at)
  ON public.strategy_shares TO authenticated;
