-- Row changes for the realtime service: each committed change of a public table is announced on
-- the channel standin_changes with the row's primary key; subscribers read the row again under
-- their own claims before anything is delivered.

CREATE SCHEMA realtime;
GRANT USAGE ON SCHEMA realtime TO anon, authenticated;

CREATE FUNCTION realtime.announce_change() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  r jsonb;
  pk jsonb;
BEGIN
  IF TG_OP = 'DELETE' THEN r := to_jsonb(OLD); ELSE r := to_jsonb(NEW); END IF;
  SELECT jsonb_object_agg(a.attname, r -> a.attname) INTO pk
    FROM pg_catalog.pg_index i
    JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey)
   WHERE i.indrelid = TG_RELID AND i.indisprimary;
  PERFORM pg_catalog.pg_notify('standin_changes', pg_catalog.json_build_object(
    'schema', TG_TABLE_SCHEMA, 'table', TG_TABLE_NAME, 'type', TG_OP, 'pk', pk,
    'owner', coalesce(r ->> 'user_id', r ->> 'owner_id', r ->> 'author_id'),
    'commit_timestamp', pg_catalog.now())::text);
  RETURN NULL;
END
$$;
REVOKE EXECUTE ON FUNCTION realtime.announce_change() FROM PUBLIC;

DO $$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
            WHERE n.nspname = 'public' AND c.relkind = 'r'
  LOOP
    EXECUTE format('CREATE TRIGGER announce_change AFTER INSERT OR UPDATE OR DELETE ON public.%I '
                   'FOR EACH ROW EXECUTE FUNCTION realtime.announce_change()', t.relname);
  END LOOP;
END
$$;
