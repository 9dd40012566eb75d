-- Stored objects, kept in the database. The public bucket "community-thumbnails" is read by every
-- caller; an account writes only under its own id (the first segment of the object's name).

CREATE SCHEMA storage;
GRANT USAGE ON SCHEMA storage TO anon, authenticated;

CREATE TABLE storage.buckets (
  id text PRIMARY KEY,
  public boolean NOT NULL DEFAULT false,
  file_size_limit bigint NOT NULL DEFAULT 5242880
);
INSERT INTO storage.buckets (id, public) VALUES ('community-thumbnails', true);

CREATE TABLE storage.objects (
  id uuid PRIMARY KEY DEFAULT extensions.gen_random_uuid(),
  bucket_id text NOT NULL REFERENCES storage.buckets (id),
  name text NOT NULL CHECK (length(name) BETWEEN 1 AND 1024),
  owner uuid REFERENCES auth.users (id) ON DELETE CASCADE,
  content_type text NOT NULL DEFAULT 'application/octet-stream',
  data bytea NOT NULL,
  size bigint GENERATED ALWAYS AS (octet_length(data)) STORED,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  CONSTRAINT objects_bucket_name_key UNIQUE (bucket_id, name)
);

ALTER TABLE storage.objects ENABLE ROW LEVEL SECURITY;
GRANT SELECT ON storage.buckets TO anon, authenticated;
GRANT SELECT ON storage.objects TO anon, authenticated;
GRANT INSERT (bucket_id, name, owner, content_type, data), UPDATE (content_type, data, updated_at),
  DELETE ON storage.objects TO authenticated;
CREATE POLICY public_read ON storage.objects FOR SELECT TO anon, authenticated
  USING (EXISTS (SELECT 1 FROM storage.buckets b WHERE b.id = bucket_id AND b.public)
         OR owner = auth.uid());
CREATE POLICY own_insert ON storage.objects FOR INSERT TO authenticated
  WITH CHECK (owner = auth.uid() AND split_part(name, '/', 1) = auth.uid()::text);
CREATE POLICY own_update ON storage.objects FOR UPDATE TO authenticated
  USING (owner = auth.uid()) WITH CHECK (owner = auth.uid() AND split_part(name, '/', 1) = auth.uid()::text);
CREATE POLICY own_delete ON storage.objects FOR DELETE TO authenticated USING (owner = auth.uid());
