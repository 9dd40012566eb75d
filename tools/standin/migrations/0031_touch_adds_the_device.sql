-- A device signed in with its password is among the account's devices from its first touch on
-- (as one authorised by another device is from its registration). A revoked device stays
-- revoked: its row exists, so the touch adds nothing and changes nothing.
CREATE OR REPLACE FUNCTION public.touch_device_session(
  p_device_id text, p_device_type text, p_device_name text, p_device_model text,
  p_os_version text, p_app_version text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  UPDATE public.device_sessions
     SET last_active_at = now(), device_type = p_device_type, device_name = p_device_name,
         device_model = p_device_model, os_version = p_os_version, app_version = p_app_version
   WHERE user_id = standin_private.require_uid() AND device_id = p_device_id AND status <> 'revoked';
  INSERT INTO public.device_sessions (user_id, device_id, device_type, device_name, device_model,
                                      os_version, app_version, status, is_trusted, authorized_by)
  VALUES (standin_private.require_uid(), p_device_id, p_device_type, p_device_name,
          p_device_model, p_os_version, p_app_version, 'active', false, 'password')
  ON CONFLICT (user_id, device_id) DO NOTHING;
END
$$;
