-- Each announced change names its transaction, so that the realtime service can tell whether it
-- committed before a channel joined (visible in the snapshot taken at the join) or after; the
-- order in which notifications reach the service does not tell, as they come some time after
-- the commit.

CREATE OR REPLACE FUNCTION realtime.announce_change() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  r jsonb;
  pk jsonb;
  gone jsonb := NULL; -- the old row's key, owner and team columns
BEGIN
  IF TG_OP = 'DELETE' THEN r := to_jsonb(OLD); ELSE r := to_jsonb(NEW); END IF;
  SELECT jsonb_object_agg(a.attname, r -> a.attname) INTO pk
    FROM pg_catalog.pg_index i
    JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey)
   WHERE i.indrelid = TG_RELID AND i.indisprimary;
  IF TG_OP = 'DELETE' THEN
    SELECT coalesce(pk, '{}'::jsonb) || coalesce(jsonb_object_agg(k, r -> k), '{}'::jsonb) INTO gone
      FROM unnest(ARRAY['user_id', 'owner_id', 'author_id', 'team_id']) AS k
     WHERE r ? k;
  END IF;
  PERFORM pg_catalog.pg_notify('standin_changes', pg_catalog.json_build_object(
    'schema', TG_TABLE_SCHEMA, 'table', TG_TABLE_NAME, 'type', TG_OP, 'pk', pk, 'old', gone,
    'owner', coalesce(r ->> 'user_id', r ->> 'owner_id', r ->> 'author_id'),
    'team', r ->> 'team_id',
    'xid', pg_catalog.pg_current_xact_id()::text,
    'commit_timestamp', pg_catalog.now())::text);
  RETURN NULL;
END
$$;
