-- A member who parted from the team holds no key on their row. A rotation staged while they were
-- a member completed after their removal and wrote the renewed key into their row, which they
-- still read as their own: the removal's own rotation, joined with one already under way, handed
-- the removed member the key that was to shut them out.
CREATE FUNCTION standin_private.parted_members_hold_no_key() RETURNS trigger
LANGUAGE plpgsql SET search_path = '' AS $$
BEGIN
  IF NEW.status <> 'active' THEN
    NEW.wrapped_gsk := NULL;
    NEW.gsk_wrap_nonce := NULL;
    NEW.gsk_wrap_ephemeral_key := NULL;
    NEW.gsk_version := NULL;
  END IF;
  RETURN NEW;
END
$$;
-- Named to run before the key-version check of the same rows.
CREATE TRIGGER parted_members_hold_no_key BEFORE UPDATE ON public.team_members
  FOR EACH ROW EXECUTE FUNCTION standin_private.parted_members_hold_no_key();
