-- A published post names its author as the author's own account does at publishing, and is dated
-- by the server's clock: a client can neither publish under another member's handle (which the
-- author search, the profile page and blocks go by) nor date a post ahead to lead the feed. The
-- client's request stays as it is; whatever it sends for these columns is replaced. Writes of the
-- database owner (seeds, moderation) keep what they give.

-- The author's handle and the name they go by: the profile's display name, else the one of their
-- sign-up, else the first part of their address, else "Coach"; at most 50 characters, as
-- update_display_name allows.
CREATE FUNCTION standin_private.author_names(p_user_id uuid, OUT handle text, OUT display_name text)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT p.handle,
         left(coalesce(nullif(btrim(p.display_name), ''),
                       nullif(btrim(u.raw_user_meta_data ->> 'display_name'), ''),
                       nullif(btrim(u.raw_user_meta_data ->> 'full_name'), ''),
                       nullif(split_part(u.email, '@', 1), ''), 'Coach'), 50)
    FROM auth.users u LEFT JOIN public.user_profiles p ON p.user_id = u.id
   WHERE u.id = p_user_id
$$;
REVOKE EXECUTE ON FUNCTION standin_private.author_names(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION standin_private.author_names(uuid) TO authenticated;

CREATE FUNCTION standin_private.stamp_post_author() RETURNS trigger
LANGUAGE plpgsql SET search_path = '' AS $$
BEGIN
  IF current_user NOT IN ('anon', 'authenticated') THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'INSERT' THEN
    SELECT n.handle, n.display_name INTO NEW.author_handle, NEW.author_display_name
      FROM standin_private.author_names(NEW.author_id) n;
    NEW.created_at := now();
  ELSE
    NEW.author_id := OLD.author_id;
    NEW.author_handle := OLD.author_handle;
    NEW.author_display_name := OLD.author_display_name;
    NEW.created_at := OLD.created_at;
  END IF;
  RETURN NEW;
END
$$;

CREATE TRIGGER stamp_post_author BEFORE INSERT OR UPDATE ON public.community_posts
  FOR EACH ROW EXECUTE FUNCTION standin_private.stamp_post_author();
