-- A deleted row cannot be read again, so its announcement carries the old row's primary key with
-- its owner and team columns: bindings may filter on those, and delete_visible, run under the
-- subscriber's claims, decides who hears of it (the row's owner, an active member of its team).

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
    'commit_timestamp', pg_catalog.now())::text);
  RETURN NULL;
END
$$;

CREATE FUNCTION realtime.delete_visible(p_owner uuid, p_team uuid) RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT auth.uid() IS NOT NULL
         AND (p_owner = auth.uid()
              OR (p_team IS NOT NULL AND standin_private.team_role(p_team) IS NOT NULL))
$$;
GRANT EXECUTE ON FUNCTION realtime.delete_visible(uuid, uuid) TO anon, authenticated;
