-- Functions the application calls through /rest/v1/rpc. Unless said otherwise they run with the
-- caller's rights, so the row-level rules apply to them too. Helpers live in a schema of their
-- own, which the REST layer does not expose.

CREATE SCHEMA standin_private;
GRANT USAGE ON SCHEMA standin_private TO anon, authenticated;

CREATE FUNCTION standin_private.require_uid() RETURNS uuid LANGUAGE plpgsql STABLE AS $$
DECLARE
  v uuid := auth.uid();
BEGIN
  IF v IS NULL THEN
    RAISE EXCEPTION 'Not authenticated' USING ERRCODE = '42501';
  END IF;
  RETURN v;
END
$$;

CREATE FUNCTION public.get_server_time() RETURNS json LANGUAGE sql STABLE AS $$
  SELECT json_build_object('server_time',
    now() + coalesce(nullif(current_setting('standin.clock_offset_ms', true), '')::float8, 0)
            * interval '1 millisecond')
$$;

CREATE FUNCTION public.touch_device_session(
  p_device_id text, p_device_type text, p_device_name text, p_device_model text,
  p_os_version text, p_app_version text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  -- A revoked device stays revoked: the touch only records activity.
  UPDATE public.device_sessions
     SET last_active_at = now(), device_type = p_device_type, device_name = p_device_name,
         device_model = p_device_model, os_version = p_os_version, app_version = p_app_version
   WHERE user_id = standin_private.require_uid() AND device_id = p_device_id AND status <> 'revoked';
END
$$;

-- Answers whether the address belongs to an account whose address is confirmed.
CREATE FUNCTION public.check_email_verified(check_email text) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT EXISTS (SELECT 1 FROM auth.users
                  WHERE email = lower(btrim(check_email)) AND email_confirmed_at IS NOT NULL)
$$;

CREATE FUNCTION standin_private.normalize_handle(p_handle text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  v text := lower(btrim(coalesce(p_handle, '')));
BEGIN
  IF v !~ '^[a-z0-9_]{3,30}$' THEN
    RAISE EXCEPTION 'Invalid handle'
      USING ERRCODE = 'P0001',
            HINT = 'A handle has 3 to 30 letters, digits or underscores';
  END IF;
  IF v IN ('admin', 'administrator', 'support', 'velmora', 'system', 'root', 'moderator', 'help') THEN
    RAISE EXCEPTION 'Handle is reserved' USING ERRCODE = 'P0001';
  END IF;
  RETURN v;
END
$$;

-- Sees every account's handle, so it runs with the owner's rights; it answers only a boolean.
CREATE FUNCTION public.check_handle_available(p_handle text) RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v text;
BEGIN
  BEGIN
    v := standin_private.normalize_handle(p_handle);
  EXCEPTION WHEN raise_exception THEN
    RETURN false;
  END;
  RETURN NOT EXISTS (SELECT 1 FROM public.user_profiles
                      WHERE handle = v AND user_id IS DISTINCT FROM auth.uid());
END
$$;

CREATE FUNCTION public.set_user_handle(p_handle text) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  v text := standin_private.normalize_handle(p_handle);
BEGIN
  INSERT INTO public.user_profiles AS p (user_id, handle) VALUES (standin_private.require_uid(), v)
  ON CONFLICT (user_id) DO UPDATE SET handle = EXCLUDED.handle;
END
$$;

CREATE FUNCTION public.update_display_name(p_display_name text) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  v text := btrim(coalesce(p_display_name, ''));
BEGIN
  IF length(v) = 0 OR length(v) > 50 THEN
    RAISE EXCEPTION 'Display name must have 1 to 50 characters' USING ERRCODE = 'P0001';
  END IF;
  INSERT INTO public.user_profiles AS p (user_id, display_name) VALUES (standin_private.require_uid(), v)
  ON CONFLICT (user_id) DO UPDATE SET display_name = EXCLUDED.display_name;
END
$$;

-- Removes the caller's account and, through the foreign keys, every row it owns. Posts stay
-- (without their author) unless the caller asks for them to be unpublished.
CREATE FUNCTION public.delete_my_account(p_unpublish_posts boolean) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v uuid := standin_private.require_uid();
BEGIN
  IF p_unpublish_posts THEN
    UPDATE public.community_posts SET deleted_at = now() WHERE author_id = v AND deleted_at IS NULL;
  END IF;
  DELETE FROM auth.users WHERE id = v;
END
$$;

CREATE FUNCTION public.restore_strategy(p_strategy_id text, p_device_id text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE public.strategies SET deleted_at = NULL, deleted_by_device = NULL
   WHERE id = p_strategy_id AND user_id = standin_private.require_uid();
END
$$;

CREATE FUNCTION public.permanent_delete_strategy(p_strategy_id text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM public.strategies WHERE id = p_strategy_id AND user_id = standin_private.require_uid();
END
$$;

CREATE FUNCTION public.restore_template(p_template_id text, p_device_id text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE public.templates SET deleted_at = NULL, deleted_by_device = NULL
   WHERE id = p_template_id AND user_id = standin_private.require_uid();
END
$$;

CREATE FUNCTION public.permanent_delete_template(p_template_id text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM public.templates WHERE id = p_template_id AND user_id = standin_private.require_uid();
END
$$;

REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA public FROM PUBLIC;
REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA standin_private FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.set_updated_at(), standin_private.require_uid(),
  standin_private.normalize_handle(text) TO anon, authenticated;
GRANT EXECUTE ON FUNCTION public.get_server_time(), public.check_email_verified(text),
  public.check_handle_available(text) TO anon, authenticated;
GRANT EXECUTE ON FUNCTION
  public.touch_device_session(text, text, text, text, text, text), public.set_user_handle(text),
  public.update_display_name(text), public.delete_my_account(boolean),
  public.restore_strategy(text, text), public.permanent_delete_strategy(text),
  public.restore_template(text, text), public.permanent_delete_template(text)
  TO authenticated;
