-- A revoked device comes back only through the device authorisation: a request from that device,
-- approved after the revocation. Without this the revoked device, still holding the account's
-- session, could set its own row back to active (every device may update the account's rows),
-- or delete the row and be added afresh by its next touch. The time of a revocation is the
-- server's, so that it can be compared with the approval's.
CREATE OR REPLACE FUNCTION standin_private.guard_device_session() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  -- Seed statements of the control port run as the database owner and may set any state.
  IF current_user NOT IN ('anon', 'authenticated') THEN
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
  END IF;
  IF TG_OP = 'DELETE' THEN
    IF OLD.status = 'revoked' THEN
      RAISE EXCEPTION 'A revoked device stays on the account''s list' USING ERRCODE = '42501';
    END IF;
    RETURN OLD;
  END IF;
  IF NEW.status = 'revoked' AND (TG_OP = 'INSERT' OR OLD.status IS DISTINCT FROM 'revoked') THEN
    NEW.revoked_at := now();
  ELSIF TG_OP = 'UPDATE' AND OLD.status = 'revoked' AND NEW.status <> 'revoked' THEN
    IF NOT EXISTS (
        SELECT 1 FROM public.device_auth_requests r
         WHERE r.user_id = OLD.user_id AND r.requesting_device_id = OLD.device_id
           AND r.status = 'approved' AND r.updated_at > OLD.revoked_at) THEN
      RAISE EXCEPTION 'A revoked device is authorised again only by another device'
        USING ERRCODE = '42501';
    END IF;
    NEW.revoked_at := OLD.revoked_at;
  ELSIF TG_OP = 'UPDATE' AND OLD.status = 'revoked' THEN
    NEW.revoked_at := OLD.revoked_at;
  END IF;
  RETURN NEW;
END
$$;

DROP TRIGGER IF EXISTS guard ON public.device_sessions;
CREATE TRIGGER guard BEFORE INSERT OR UPDATE OR DELETE ON public.device_sessions
  FOR EACH ROW EXECUTE FUNCTION standin_private.guard_device_session();
