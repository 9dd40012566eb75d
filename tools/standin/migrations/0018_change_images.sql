-- Each announced change carries the row as that change left it, taken inside the writing
-- transaction: a row read again later shows only its latest state (or nothing, once deleted), so
-- quick changes of one row would reach subscribers with the wrong row or not at all.
-- The announcement is the change's description as one JSON line, then, for inserts and updates,
-- the row's JSON. A row too large for a notification waits in change_images instead and the line
-- after the description is the image's id; the realtime service takes it out when it delivers.

CREATE TABLE realtime.change_images (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  at timestamptz NOT NULL DEFAULT pg_catalog.now(),
  record json NOT NULL
);
GRANT USAGE ON SCHEMA realtime TO standin_auth;
GRANT SELECT, DELETE ON realtime.change_images TO standin_auth;

CREATE OR REPLACE FUNCTION realtime.announce_change() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  r jsonb;
  pk jsonb;
  gone jsonb := NULL; -- the old row's key, owner and team columns
  head text;
  image text := NULL;
  image_id bigint;
BEGIN
  IF TG_OP = 'DELETE' THEN
    r := to_jsonb(OLD);
  ELSE
    r := to_jsonb(NEW);
    image := pg_catalog.row_to_json(NEW)::text;
  END IF;
  SELECT jsonb_object_agg(a.attname, r -> a.attname) INTO pk
    FROM pg_catalog.pg_index i
    JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey)
   WHERE i.indrelid = TG_RELID AND i.indisprimary;
  IF TG_OP = 'DELETE' THEN
    SELECT coalesce(pk, '{}'::jsonb) || coalesce(jsonb_object_agg(k, r -> k), '{}'::jsonb) INTO gone
      FROM unnest(ARRAY['user_id', 'owner_id', 'author_id', 'team_id']) AS k
     WHERE r ? k;
  END IF;
  head := pg_catalog.json_build_object(
    'schema', TG_TABLE_SCHEMA, 'table', TG_TABLE_NAME, 'type', TG_OP, 'pk', pk, 'old', gone,
    'owner', coalesce(r ->> 'user_id', r ->> 'owner_id', r ->> 'author_id'),
    'team', r ->> 'team_id',
    'xid', pg_catalog.pg_current_xact_id()::text,
    'commit_timestamp', pg_catalog.now())::text;
  IF image IS NULL THEN
    PERFORM pg_catalog.pg_notify('standin_changes', head);
  ELSIF pg_catalog.octet_length(head) + pg_catalog.octet_length(image) < 7900 THEN
    PERFORM pg_catalog.pg_notify('standin_changes', head || E'\n' || image);
  ELSE
    INSERT INTO realtime.change_images (record) VALUES (image::json) RETURNING id INTO image_id;
    PERFORM pg_catalog.pg_notify('standin_changes', head || E'\n' || image_id::text);
  END IF;
  RETURN NULL;
END
$$;

-- Who may read a row of a public table, as an expression over the row's columns for the role:
-- the role's read policies (any permissive one, every restrictive one), or NULL when the role may
-- not read the table's columns at all. The realtime service judges each change's row with it
-- under the subscriber's claims, as reading the row then would have. It runs as the owner
-- because the service's own role has no business in the public schema.
CREATE FUNCTION realtime.read_rule(p_table_name text, p_role name) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  WITH target AS (
    SELECT pg_catalog.to_regclass('public.' || pg_catalog.quote_ident(p_table_name)) AS p_table
  ), applying AS (
    SELECT p.polpermissive AS permissive,
           '(' || pg_catalog.pg_get_expr(p.polqual, p.polrelid) || ')' AS qual
      FROM pg_catalog.pg_policy p, target
     WHERE p.polrelid = target.p_table AND p.polcmd IN ('r', '*') AND p.polqual IS NOT NULL
       AND (0::oid = ANY (p.polroles)
            OR EXISTS (SELECT 1 FROM unnest(p.polroles) AS pr(role)
                        WHERE pr.role <> 0 AND pg_catalog.pg_has_role(p_role, pr.role, 'USAGE')))
  )
  SELECT CASE
    WHEN NOT pg_catalog.has_table_privilege(p_role, p_table, 'SELECT')
         AND EXISTS (SELECT 1 FROM pg_catalog.pg_attribute a
                      WHERE a.attrelid = p_table AND a.attnum > 0 AND NOT a.attisdropped
                        AND NOT pg_catalog.has_column_privilege(p_role, p_table, a.attnum,
                                                                'SELECT'))
      THEN NULL
    WHEN NOT c.relrowsecurity OR ro.rolbypassrls
         OR (pg_catalog.pg_has_role(p_role, c.relowner, 'USAGE') AND NOT c.relforcerowsecurity)
      THEN 'true'
    ELSE coalesce((SELECT '(' || string_agg(qual, ' OR ') || ')' FROM applying WHERE permissive),
                  'false')
         || coalesce((SELECT ' AND ' || string_agg(qual, ' AND ') FROM applying
                       WHERE NOT permissive), '')
  END
  FROM target, pg_catalog.pg_class c, pg_catalog.pg_roles ro
  WHERE c.oid = target.p_table AND ro.rolname = p_role
$$;
REVOKE EXECUTE ON FUNCTION realtime.read_rule(text, name) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION realtime.read_rule(text, name) TO standin_auth;
