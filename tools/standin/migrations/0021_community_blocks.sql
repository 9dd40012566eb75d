-- A caller never reads the posts of an account they blocked: not in lists, counts or by id, and
-- not through the tag search. An author who blocked a caller refuses that caller's reactions.
-- A second reaction of the same kind withdraws the first.

-- The accounts the caller blocked, read once per statement (see active_team_ids()).
CREATE FUNCTION standin_private.my_blocked_ids() RETURNS SETOF uuid
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' ROWS 10 AS $$
BEGIN
  RETURN QUERY SELECT b.blocked_id FROM public.user_blocks b WHERE b.blocker_id = auth.uid();
END
$$;
REVOKE EXECUTE ON FUNCTION standin_private.my_blocked_ids() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION standin_private.my_blocked_ids() TO anon, authenticated;

ALTER POLICY visible_select ON public.community_posts
  USING ((moderation_state = 'visible' OR author_id = auth.uid())
         AND (author_id IS NULL OR author_id NOT IN (SELECT standin_private.my_blocked_ids())));

CREATE OR REPLACE FUNCTION public.search_community_tags(p_query text, p_limit integer)
RETURNS TABLE (tag text, usage_count bigint)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT t, count(*) FROM public.community_posts p, unnest(p.tags) AS t
   WHERE p.moderation_state = 'visible' AND p.deleted_at IS NULL
     AND (p.author_id IS NULL OR p.author_id NOT IN (SELECT standin_private.my_blocked_ids()))
     AND lower(t) LIKE replace(replace(replace(lower(coalesce(p_query, '')), '\', '\\'), '%', '\%'),
                               '_', '\_') || '%'
   GROUP BY t ORDER BY count(*) DESC, t
   LIMIT least(greatest(coalesce(p_limit, 10), 0), 50)
$$;

-- Adds the caller's reaction when there is none and withdraws it otherwise; answers the post's
-- counts after the change.
CREATE OR REPLACE FUNCTION public.upsert_reaction(p_post_id text, p_reaction_type text)
RETURNS json
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  me uuid := auth.uid();
  post uuid := standin_private.live_post(p_post_id);
  author uuid;
  counts jsonb;
BEGIN
  IF me IS NULL OR post IS NULL OR p_reaction_type IS DISTINCT FROM 'fire' THEN
    RAISE EXCEPTION 'Reaction not allowed' USING ERRCODE = '42501';
  END IF;
  SELECT p.author_id INTO author FROM public.community_posts p WHERE p.id = post;
  IF EXISTS (SELECT 1 FROM public.user_blocks b WHERE b.blocker_id = author AND b.blocked_id = me)
  THEN
    RAISE EXCEPTION 'Reaction not allowed' USING ERRCODE = '42501';
  END IF;
  DELETE FROM public.community_reactions r
   WHERE r.post_id = post AND r.user_id = me AND r.reaction_type = p_reaction_type;
  IF NOT FOUND THEN
    INSERT INTO public.community_reactions (post_id, user_id, reaction_type)
    VALUES (post, me, p_reaction_type);
  END IF;
  SELECT coalesce(jsonb_object_agg(reaction_type, n), '{}') INTO counts
    FROM (SELECT reaction_type, count(*) AS n FROM public.community_reactions
           WHERE post_id = post GROUP BY reaction_type) AS c;
  UPDATE public.community_posts SET reaction_counts = counts WHERE id = post;
  RETURN counts;
END
$$;
