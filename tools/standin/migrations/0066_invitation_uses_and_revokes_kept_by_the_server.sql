-- An invitation's count of uses is the server's, and a revoke is final: a coach's modified client
-- could start a link at a negative count (a one-use link good for any number of joins), date its
-- revoke at will or take the revoke back.
CREATE FUNCTION standin_private.keep_invitation_counters() RETURNS trigger
LANGUAGE plpgsql SET search_path = '' AS $$
BEGIN
  IF current_user NOT IN ('anon', 'authenticated') THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'INSERT' THEN
    NEW.current_uses := 0;
    NEW.revoked_at := NULL;
  ELSIF OLD.revoked_at IS NOT NULL THEN
    NEW.revoked_at := OLD.revoked_at;
  ELSIF NEW.revoked_at IS NOT NULL THEN
    NEW.revoked_at := now();
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER keep_invitation_counters BEFORE INSERT OR UPDATE ON public.team_invitations
  FOR EACH ROW EXECUTE FUNCTION standin_private.keep_invitation_counters();
