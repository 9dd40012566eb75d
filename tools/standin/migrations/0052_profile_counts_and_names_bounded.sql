-- A profile's public counts are the server's, not the account's own say, and its display name,
-- which posts now carry, has the bounds update_display_name gives it whichever way it is written.
-- Names stored before stay as they are.
CREATE FUNCTION standin_private.keep_profile_counts() RETURNS trigger
LANGUAGE plpgsql SET search_path = '' AS $$
BEGIN
  IF current_user NOT IN ('anon', 'authenticated') THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'INSERT' THEN
    NEW.strategy_count := 0;
    NEW.template_count := 0;
  ELSE
    NEW.strategy_count := OLD.strategy_count;
    NEW.template_count := OLD.template_count;
  END IF;
  RETURN NEW;
END
$$;

CREATE TRIGGER keep_profile_counts BEFORE INSERT OR UPDATE ON public.user_profiles
  FOR EACH ROW EXECUTE FUNCTION standin_private.keep_profile_counts();

ALTER TABLE public.user_profiles
  ADD CONSTRAINT user_profiles_display_name_length
    CHECK (display_name IS NULL OR length(btrim(display_name)) BETWEEN 1 AND 50) NOT VALID;
