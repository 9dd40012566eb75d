-- The functions of live links and their access log. Links are read by anybody who holds one, so
-- the reading functions run with the owner's rights and hand out only what a link's holder needs;
-- owners read and change their own rows through the table.

-- A link may only be made for one of the caller's own plays.
DROP POLICY own_insert ON public.strategy_shares;
CREATE POLICY own_insert ON public.strategy_shares FOR INSERT TO authenticated
  WITH CHECK (owner_id = auth.uid()
              AND EXISTS (SELECT 1 FROM public.strategies s
                           WHERE s.id = strategy_id AND s.user_id = auth.uid()));

-- The view that reached a link's limit, and whose it was: that one reader may still fetch the
-- content it was just granted.
CREATE TABLE standin_private.share_limit_views (
  share_id text PRIMARY KEY REFERENCES public.strategy_shares (share_id) ON DELETE CASCADE,
  viewed_at timestamptz NOT NULL,
  viewer uuid
);

CREATE TABLE public.share_access_log (
  id uuid PRIMARY KEY DEFAULT extensions.gen_random_uuid(),
  share_id text NOT NULL REFERENCES public.strategy_shares (share_id) ON DELETE CASCADE,
  accessed_at timestamptz NOT NULL DEFAULT now(),
  accessor_id uuid REFERENCES auth.users (id) ON DELETE SET NULL,
  access_type text NOT NULL DEFAULT 'view' CHECK (access_type IN ('view', 'import')),
  accessor_device_type text CHECK (length(accessor_device_type) <= 32)
);
CREATE INDEX share_access_log_share_idx ON public.share_access_log (share_id, accessed_at DESC);
ALTER TABLE public.share_access_log ENABLE ROW LEVEL SECURITY;
-- Rows are written by log_share_access only; the link's owner reads them.
GRANT SELECT ON public.share_access_log TO authenticated;
CREATE POLICY owner_select ON public.share_access_log FOR SELECT TO authenticated
  USING (EXISTS (SELECT 1 FROM public.strategy_shares s
                  WHERE s.share_id = share_access_log.share_id AND s.owner_id = auth.uid()));
CREATE TRIGGER announce_change AFTER INSERT OR UPDATE OR DELETE ON public.share_access_log
  FOR EACH ROW EXECUTE FUNCTION realtime.announce_change();

-- Why a link does not serve now, or null while it serves.
CREATE FUNCTION standin_private.share_refusal(s public.strategy_shares, paused_at timestamptz)
RETURNS text LANGUAGE sql STABLE AS $$
  SELECT CASE
    WHEN s.revoked_at IS NOT NULL THEN 'revoked'
    WHEN s.expires_at IS NOT NULL AND s.expires_at <= now() THEN 'expired'
    WHEN s.max_views IS NOT NULL AND s.current_views >= s.max_views THEN 'view_limit'
    WHEN paused_at IS NOT NULL THEN 'paused'
  END
$$;

CREATE FUNCTION public.update_share_content(
  p_share_id text, p_encrypted_strategy text, p_strategy_nonce text, p_content_checksum text)
RETURNS boolean LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  n integer;
BEGIN
  UPDATE public.strategy_shares
     SET encrypted_strategy = p_encrypted_strategy, strategy_nonce = p_strategy_nonce,
         content_checksum = p_content_checksum
   WHERE share_id = p_share_id AND owner_id = standin_private.require_uid()
     AND p_encrypted_strategy IS NOT NULL AND p_strategy_nonce IS NOT NULL;
  GET DIAGNOSTICS n = ROW_COUNT;
  RETURN n = 1;
END
$$;

-- Counts one view of a link that serves; a link that has expired counts the late visit instead.
CREATE FUNCTION public.increment_share_views(p_share_id text) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  s public.strategy_shares;
  paused timestamptz;
  refusal text;
BEGIN
  SELECT * INTO s FROM public.strategy_shares WHERE share_id = p_share_id FOR UPDATE;
  IF NOT FOUND THEN
    RETURN false;
  END IF;
  SELECT deleted_at INTO paused FROM public.strategies WHERE id = s.strategy_id;
  refusal := standin_private.share_refusal(s, paused);
  IF refusal = 'expired' THEN
    UPDATE public.strategy_shares SET expired_hits = expired_hits + 1 WHERE id = s.id;
  END IF;
  IF refusal IS NOT NULL THEN
    RETURN false;
  END IF;
  UPDATE public.strategy_shares SET current_views = current_views + 1, last_accessed_at = now()
   WHERE id = s.id;
  IF s.current_views + 1 >= s.max_views THEN
    INSERT INTO standin_private.share_limit_views (share_id, viewed_at, viewer)
    VALUES (s.share_id, now(), auth.uid())
    ON CONFLICT ON CONSTRAINT share_limit_views_pkey
      DO UPDATE SET viewed_at = EXCLUDED.viewed_at, viewer = EXCLUDED.viewer;
  END IF;
  RETURN true;
END
$$;

-- The content of a link that serves. At its view limit only the reader whose view reached the
-- limit gets it, within a minute of that view.
CREATE FUNCTION public.get_share_data(p_share_id text)
RETURNS TABLE (share_id text, encrypted_ssk_share text, ssk_share_nonce text,
  encrypted_strategy text, strategy_nonce text, content_checksum text, allow_copying boolean,
  allow_editing boolean, expires_at timestamptz, max_views integer, current_views integer)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  s public.strategy_shares;
  paused timestamptz;
  refusal text;
BEGIN
  SELECT * INTO s FROM public.strategy_shares x WHERE x.share_id = p_share_id;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  SELECT st.deleted_at INTO paused FROM public.strategies st WHERE st.id = s.strategy_id;
  refusal := standin_private.share_refusal(s, paused);
  IF refusal = 'view_limit' AND EXISTS (
       SELECT 1 FROM standin_private.share_limit_views v
        WHERE v.share_id = s.share_id AND v.viewed_at > now() - interval '1 minute'
          AND v.viewer IS NOT DISTINCT FROM auth.uid()) THEN
    refusal := NULL;
  END IF;
  IF refusal IS NOT NULL THEN
    RETURN;
  END IF;
  RETURN QUERY SELECT s.share_id, s.encrypted_ssk_share, s.ssk_share_nonce, s.encrypted_strategy,
    s.strategy_nonce, s.content_checksum, s.allow_copying, s.allow_editing, s.expires_at,
    s.max_views, s.current_views;
END
$$;

CREATE FUNCTION public.get_share_status(p_share_id text)
RETURNS TABLE (share_id text, revoked_at timestamptz, expires_at timestamptz, max_views integer,
  current_views integer, paused_at timestamptz, is_paused boolean)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT s.share_id, s.revoked_at, s.expires_at, s.max_views, s.current_views, st.deleted_at,
         st.deleted_at IS NOT NULL
    FROM public.strategy_shares s LEFT JOIN public.strategies st ON st.id = s.strategy_id
   WHERE s.share_id = p_share_id
$$;

CREATE FUNCTION public.get_share_checksum(p_share_id text)
RETURNS TABLE (checksum text, is_valid boolean, is_revoked boolean, is_expired boolean,
  is_paused boolean)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT s.content_checksum, standin_private.share_refusal(s, st.deleted_at) IS NULL,
         s.revoked_at IS NOT NULL, s.expires_at IS NOT NULL AND s.expires_at <= now(),
         st.deleted_at IS NOT NULL
    FROM public.strategy_shares s LEFT JOIN public.strategies st ON st.id = s.strategy_id
   WHERE s.share_id = p_share_id
$$;

-- Records an access; the accessor is the caller (nobody for a caller without a session), never an
-- account the caller names. An import also counts on the link.
CREATE FUNCTION public.log_share_access(
  p_share_id text, p_accessor_id uuid, p_access_type text, p_device_type text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  kind text := coalesce(p_access_type, 'view');
BEGIN
  IF p_accessor_id IS NOT NULL AND p_accessor_id IS DISTINCT FROM auth.uid() THEN
    RAISE EXCEPTION 'The accessor must be the caller' USING ERRCODE = '42501';
  END IF;
  IF kind NOT IN ('view', 'import') THEN
    RAISE EXCEPTION 'Unknown access type' USING ERRCODE = '22023';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM public.strategy_shares WHERE share_id = p_share_id) THEN
    RETURN;
  END IF;
  INSERT INTO public.share_access_log (share_id, accessor_id, access_type, accessor_device_type)
  VALUES (p_share_id, auth.uid(), kind, left(p_device_type, 32));
  IF kind = 'import' THEN
    UPDATE public.strategy_shares SET import_count = import_count + 1 WHERE share_id = p_share_id;
  END IF;
END
$$;

-- Functions are callable by PUBLIC when made; each is given to the roles that need it.
REVOKE EXECUTE ON FUNCTION standin_private.share_refusal(public.strategy_shares, timestamptz),
  public.update_share_content(text, text, text, text), public.increment_share_views(text),
  public.get_share_data(text), public.get_share_status(text), public.get_share_checksum(text),
  public.log_share_access(text, uuid, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.increment_share_views(text), public.get_share_data(text),
  public.get_share_status(text), public.get_share_checksum(text),
  public.log_share_access(text, uuid, text, text) TO anon, authenticated;
GRANT EXECUTE ON FUNCTION public.update_share_content(text, text, text, text) TO authenticated;
