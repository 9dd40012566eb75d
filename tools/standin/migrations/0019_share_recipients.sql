-- Two corrections to the links' rules.
--
-- A link may be refused only for another account's play. A play that has no row yet meets the
-- foreign key instead (23503), so the client can tell an unsynced play from a forbidden one; the
-- owner lookup runs with the owner's rights, since the caller cannot see other accounts' rows.
CREATE FUNCTION standin_private.play_owner(p_strategy_id text) RETURNS uuid
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT user_id FROM public.strategies WHERE id = p_strategy_id
$$;
REVOKE EXECUTE ON FUNCTION standin_private.play_owner(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION standin_private.play_owner(text) TO authenticated;

DROP POLICY own_insert ON public.strategy_shares;
CREATE POLICY own_insert ON public.strategy_shares FOR INSERT TO authenticated
  WITH CHECK (owner_id = auth.uid()
              AND coalesce(standin_private.play_owner(strategy_id) = auth.uid(), true));

-- A view limit counts new readers: a signed-in account that already keeps a live copy of the
-- link (its received-share row) still reads the link's state and content at the limit.
CREATE FUNCTION standin_private.share_refusal_for_caller(
  s public.strategy_shares, paused_at timestamptz) RETURNS text
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  refusal text := standin_private.share_refusal(s, paused_at);
BEGIN
  IF refusal = 'view_limit' AND auth.uid() IS NOT NULL AND EXISTS (
       SELECT 1 FROM public.user_received_shares r
        WHERE r.share_id = s.share_id AND r.user_id = auth.uid()) THEN
    RETURN NULL;
  END IF;
  RETURN refusal;
END
$$;
REVOKE EXECUTE ON FUNCTION standin_private.share_refusal_for_caller(public.strategy_shares,
  timestamptz) FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.get_share_data(p_share_id text)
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
  refusal := standin_private.share_refusal_for_caller(s, paused);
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

CREATE OR REPLACE FUNCTION public.get_share_checksum(p_share_id text)
RETURNS TABLE (checksum text, is_valid boolean, is_revoked boolean, is_expired boolean,
  is_paused boolean)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT s.content_checksum, standin_private.share_refusal_for_caller(s, st.deleted_at) IS NULL,
         s.revoked_at IS NOT NULL, s.expires_at IS NOT NULL AND s.expires_at <= now(),
         st.deleted_at IS NOT NULL
    FROM public.strategy_shares s LEFT JOIN public.strategies st ON st.id = s.strategy_id
   WHERE s.share_id = p_share_id
$$;
