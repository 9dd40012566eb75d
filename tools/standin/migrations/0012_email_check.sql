-- The verification screen polls whether its address is confirmed before a session exists. The
-- answer tells no more than the screen needs: true only for an account confirmed within 24 h of a
-- confirmation mail to that address, and false for any address asked more than 20 times a minute.

CREATE TABLE standin_private.email_checks (
  email text NOT NULL,
  at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX email_checks_email_idx ON standin_private.email_checks (email, at);

CREATE OR REPLACE FUNCTION public.check_email_verified(check_email text) RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  address text := lower(btrim(coalesce(check_email, '')));
BEGIN
  DELETE FROM standin_private.email_checks WHERE at < now() - interval '1 minute';
  INSERT INTO standin_private.email_checks (email) VALUES (address);
  IF (SELECT count(*) FROM standin_private.email_checks WHERE email = address) > 20 THEN
    RETURN false;
  END IF;
  RETURN EXISTS (
    SELECT 1 FROM auth.users u JOIN auth.outbox m ON lower(m.recipient) = u.email AND m.kind = 'signup'
     WHERE u.email = address AND u.email_confirmed_at IS NOT NULL
       AND u.email_confirmed_at >= m.created_at
       AND u.email_confirmed_at < m.created_at + interval '24 hours'
       AND u.email_confirmed_at > now() - interval '24 hours');
END
$$;
