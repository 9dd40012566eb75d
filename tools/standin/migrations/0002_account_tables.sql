-- Account tables: keys, profile, recovery, devices.

CREATE TABLE public.user_encryption (
  user_id uuid PRIMARY KEY REFERENCES auth.users (id) ON DELETE CASCADE,
  encrypted_dek bytea NOT NULL,
  dek_nonce bytea NOT NULL,
  kdf_salt text,
  kdf_version integer,
  argon2_memory integer,
  argon2_iterations integer,
  argon2_parallelism integer,
  key_version integer NOT NULL DEFAULT 1,
  encrypted_team_keys text,
  team_keys_nonce text,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE public.user_profiles (
  user_id uuid PRIMARY KEY REFERENCES auth.users (id) ON DELETE CASCADE,
  handle text,
  display_name text,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  CONSTRAINT user_profiles_handle_format CHECK (handle IS NULL OR handle ~ '^[a-z0-9_]{3,30}$')
);
CREATE UNIQUE INDEX user_profiles_handle_key ON public.user_profiles (handle);

CREATE TABLE public.recovery_codes (
  id uuid PRIMARY KEY DEFAULT extensions.gen_random_uuid(),
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  code_hash text NOT NULL,
  encrypted_dek_recovery bytea NOT NULL,
  recovery_nonce bytea NOT NULL,
  used_at timestamptz,
  created_at timestamptz NOT NULL DEFAULT now(),
  CONSTRAINT recovery_codes_user_code_key UNIQUE (user_id, code_hash)
);

CREATE TABLE public.device_recovery (
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  device_id text NOT NULL,
  device_recovery_key text NOT NULL,
  device_name text,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (user_id, device_id)
);

CREATE TABLE public.device_sessions (
  id uuid PRIMARY KEY DEFAULT extensions.gen_random_uuid(),
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  device_id text NOT NULL,
  device_name text,
  device_type text,
  device_model text,
  os_version text,
  app_version text,
  status text NOT NULL DEFAULT 'active',
  is_trusted boolean NOT NULL DEFAULT false,
  device_token text,
  authorized_by text,
  authorized_by_device_id text,
  last_active_at timestamptz NOT NULL DEFAULT now(),
  revoked_at timestamptz,
  revoked_by_device_id text,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  CONSTRAINT device_sessions_user_device_key UNIQUE (user_id, device_id),
  CONSTRAINT device_sessions_status_check CHECK (status IN ('active', 'revoked', 'pending'))
);

CREATE TABLE public.device_tokens (
  id uuid PRIMARY KEY DEFAULT extensions.gen_random_uuid(),
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  device_id text NOT NULL,
  fcm_token text,
  platform text,
  locale text,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  CONSTRAINT device_tokens_user_device_key UNIQUE (user_id, device_id)
);
