-- The synchronised library: plays, templates and their folders, one encrypted row each.

CREATE TABLE public.strategies (
  id text PRIMARY KEY,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  group_id text,
  encrypted_data bytea NOT NULL,
  data_nonce bytea NOT NULL,
  encryption_algorithm text DEFAULT 'AES-256-GCM',
  encryption_version integer DEFAULT 2,
  version integer NOT NULL DEFAULT 1,
  checksum text,
  last_modified_at timestamptz NOT NULL DEFAULT now(),
  last_modified_by_device text,
  data_size_bytes bigint,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  deleted_at timestamptz,
  deleted_by_device text,
  status text DEFAULT 'active'
);
CREATE INDEX strategies_user_updated_idx ON public.strategies (user_id, updated_at DESC, id);

CREATE TABLE public.templates (LIKE public.strategies INCLUDING DEFAULTS INCLUDING CONSTRAINTS);
ALTER TABLE public.templates ADD CONSTRAINT templates_pkey PRIMARY KEY (id);
ALTER TABLE public.templates ADD CONSTRAINT templates_user_id_fkey
  FOREIGN KEY (user_id) REFERENCES auth.users (id) ON DELETE CASCADE;
CREATE INDEX templates_user_updated_idx ON public.templates (user_id, updated_at DESC, id);

CREATE TABLE public.strategy_groups (
  id text PRIMARY KEY,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  parent_group_id text,
  encrypted_data bytea NOT NULL,
  data_nonce bytea NOT NULL,
  encryption_algorithm text DEFAULT 'AES-256-GCM',
  encryption_version integer DEFAULT 2,
  version integer NOT NULL DEFAULT 1,
  checksum text,
  last_modified_at timestamptz NOT NULL DEFAULT now(),
  last_modified_by_device text,
  data_size_bytes bigint,
  status text DEFAULT 'active',
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  deleted_at timestamptz,
  deleted_by_device text
);
CREATE INDEX strategy_groups_user_updated_idx ON public.strategy_groups (user_id, updated_at DESC, id);

CREATE TABLE public.template_groups (LIKE public.strategy_groups INCLUDING DEFAULTS INCLUDING CONSTRAINTS);
ALTER TABLE public.template_groups ADD CONSTRAINT template_groups_pkey PRIMARY KEY (id);
ALTER TABLE public.template_groups ADD CONSTRAINT template_groups_user_id_fkey
  FOREIGN KEY (user_id) REFERENCES auth.users (id) ON DELETE CASCADE;
CREATE INDEX template_groups_user_updated_idx ON public.template_groups (user_id, updated_at DESC, id);

-- Teams and community posts are only counted before an account deletion for now.
CREATE TABLE public.teams (
  id uuid PRIMARY KEY DEFAULT extensions.gen_random_uuid(),
  owner_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  name text,
  status text NOT NULL DEFAULT 'active',
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE public.community_posts (
  id uuid PRIMARY KEY DEFAULT extensions.gen_random_uuid(),
  author_id uuid REFERENCES auth.users (id) ON DELETE SET NULL,
  title text,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  deleted_at timestamptz
);

-- Every table above: rights for the two request roles, row-level rules that give each signed-in
-- account its own rows only (anonymous requests see and change nothing), and updated_at kept by
-- the database.
DO $$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT * FROM (VALUES
      ('user_encryption', 'user_id'), ('user_profiles', 'user_id'), ('recovery_codes', 'user_id'),
      ('device_recovery', 'user_id'), ('device_sessions', 'user_id'), ('device_tokens', 'user_id'),
      ('strategies', 'user_id'), ('templates', 'user_id'), ('strategy_groups', 'user_id'),
      ('template_groups', 'user_id'), ('teams', 'owner_id'), ('community_posts', 'author_id'))
      AS v (name, owner)
  LOOP
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t.name);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON public.%I TO anon, authenticated', t.name);
    EXECUTE format('CREATE POLICY own_select ON public.%I FOR SELECT TO authenticated USING (%I = auth.uid())', t.name, t.owner);
    EXECUTE format('CREATE POLICY own_insert ON public.%I FOR INSERT TO authenticated WITH CHECK (%I = auth.uid())', t.name, t.owner);
    EXECUTE format('CREATE POLICY own_update ON public.%I FOR UPDATE TO authenticated USING (%I = auth.uid()) WITH CHECK (%I = auth.uid())', t.name, t.owner, t.owner);
    EXECUTE format('CREATE POLICY own_delete ON public.%I FOR DELETE TO authenticated USING (%I = auth.uid())', t.name, t.owner);
    IF EXISTS (SELECT 1 FROM information_schema.columns
               WHERE table_schema = 'public' AND table_name = t.name AND column_name = 'updated_at') THEN
      EXECUTE format('CREATE TRIGGER set_updated_at BEFORE INSERT OR UPDATE ON public.%I FOR EACH ROW EXECUTE FUNCTION public.set_updated_at()', t.name);
    END IF;
  END LOOP;
END
$$;
