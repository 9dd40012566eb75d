-- The community: published posts, reactions, blocks and reports. Visible posts and the public
-- columns of profiles are read by every caller; authors see their own posts in any moderation
-- state; counters and moderation move only through the functions and the database owner.

ALTER TABLE public.community_posts
  ADD COLUMN author_display_name text,
  ADD COLUMN author_handle text,
  ADD COLUMN content_type text NOT NULL DEFAULT 'strategy' CHECK (content_type IN ('strategy', 'exercise')),
  ADD COLUMN activity_id text,
  ADD COLUMN tactical_context text,
  ADD COLUMN strategy_data text,
  ADD COLUMN exercise_metadata jsonb,
  ADD COLUMN tags text[] NOT NULL DEFAULT '{}' CHECK (cardinality(tags) <= 20),
  ADD COLUMN reaction_counts jsonb NOT NULL DEFAULT '{}',
  ADD COLUMN view_count integer NOT NULL DEFAULT 0,
  ADD COLUMN share_count integer NOT NULL DEFAULT 0,
  ADD COLUMN is_quick_reaction boolean NOT NULL DEFAULT false,
  ADD COLUMN event_tag text,
  ADD COLUMN thumbnail_url text,
  ADD COLUMN video_url text,
  ADD COLUMN video_trim_start_ms integer,
  ADD COLUMN video_trim_end_ms integer,
  ADD COLUMN moderation_state text NOT NULL DEFAULT 'visible'
    CHECK (moderation_state IN ('visible', 'hidden', 'removed')),
  ADD COLUMN moderation_reason text;
CREATE INDEX community_posts_feed_idx ON public.community_posts (created_at DESC)
  WHERE moderation_state = 'visible' AND deleted_at IS NULL;

REVOKE ALL ON public.community_posts FROM anon, authenticated;
GRANT SELECT ON public.community_posts TO anon, authenticated;
GRANT DELETE ON public.community_posts TO authenticated;
GRANT INSERT (id, author_id, author_display_name, author_handle, content_type, activity_id, title,
  tactical_context, strategy_data, exercise_metadata, tags, is_quick_reaction, event_tag,
  thumbnail_url, created_at, updated_at, deleted_at, video_url, video_trim_start_ms,
  video_trim_end_ms) ON public.community_posts TO authenticated;
GRANT UPDATE (title, tactical_context, exercise_metadata, tags, thumbnail_url, updated_at,
  deleted_at) ON public.community_posts TO authenticated;
DROP POLICY own_select ON public.community_posts;
CREATE POLICY visible_select ON public.community_posts FOR SELECT TO anon, authenticated
  USING (moderation_state = 'visible' OR author_id = auth.uid());

ALTER TABLE public.user_profiles
  ADD COLUMN strategy_count integer NOT NULL DEFAULT 0,
  ADD COLUMN template_count integer NOT NULL DEFAULT 0;
REVOKE SELECT ON public.user_profiles FROM anon;
GRANT SELECT (user_id, handle, display_name, strategy_count, template_count, created_at)
  ON public.user_profiles TO anon;
CREATE POLICY public_select ON public.user_profiles FOR SELECT TO anon, authenticated USING (true);

CREATE TABLE public.community_reactions (
  post_id uuid NOT NULL REFERENCES public.community_posts (id) ON DELETE CASCADE,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  reaction_type text NOT NULL CHECK (reaction_type IN ('fire')),
  created_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (post_id, user_id, reaction_type)
);

CREATE TABLE public.user_blocks (
  blocker_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  blocked_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (blocker_id, blocked_id),
  CHECK (blocker_id <> blocked_id)
);

CREATE TABLE public.content_reports (
  id uuid PRIMARY KEY DEFAULT extensions.gen_random_uuid(),
  reporter_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  target_kind text NOT NULL CHECK (target_kind IN ('post', 'profile')),
  post_id uuid REFERENCES public.community_posts (id) ON DELETE SET NULL,
  target_user_id uuid REFERENCES auth.users (id) ON DELETE SET NULL,
  target_title text,
  target_handle text,
  category text NOT NULL CHECK (category IN ('child_safety', 'illegal_content', 'harassment',
    'hate', 'sexual', 'violence', 'personal_data', 'impersonation', 'spam', 'ip_infringement',
    'other')),
  comment text CHECK (length(comment) <= 1000),
  status text NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'reviewing', 'decided')),
  decision text CHECK (decision IN ('no_action', 'hidden', 'removed', 'warned', 'suspended')),
  decision_reason text,
  created_at timestamptz NOT NULL DEFAULT now(),
  decided_at timestamptz
);

-- Reactions, blocks and reports are read and written through the functions only; a caller reads
-- their own rows.
DO $$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT * FROM (VALUES ('community_reactions', 'user_id'), ('user_blocks', 'blocker_id'),
      ('content_reports', 'reporter_id')) AS v (name, owner)
  LOOP
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t.name);
    EXECUTE format('GRANT SELECT ON public.%I TO authenticated', t.name);
    EXECUTE format('CREATE POLICY own_select ON public.%I FOR SELECT TO authenticated USING (%I = auth.uid())', t.name, t.owner);
    EXECUTE format('CREATE TRIGGER announce_change AFTER INSERT OR UPDATE OR DELETE ON public.%I '
                   'FOR EACH ROW EXECUTE FUNCTION realtime.announce_change()', t.name);
  END LOOP;
END
$$;

-- A post the caller may react to or count: visible and not withdrawn.
CREATE FUNCTION standin_private.live_post(p_post_id text) RETURNS uuid
LANGUAGE sql STABLE AS $$
  SELECT id FROM public.community_posts
   WHERE id::text = p_post_id AND moderation_state = 'visible' AND deleted_at IS NULL
$$;

CREATE FUNCTION public.increment_post_views(p_post_id text) RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = '' AS $$
  UPDATE public.community_posts SET view_count = view_count + 1
   WHERE id = standin_private.live_post(p_post_id)
$$;

CREATE FUNCTION public.increment_post_shares(p_post_id text) RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = '' AS $$
  UPDATE public.community_posts SET share_count = share_count + 1
   WHERE id = standin_private.live_post(p_post_id)
$$;

-- Records the caller's reaction (once per kind) and answers the post's counts.
CREATE FUNCTION public.upsert_reaction(p_post_id text, p_reaction_type text) RETURNS json
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  me uuid := auth.uid();
  post uuid := standin_private.live_post(p_post_id);
  counts jsonb;
BEGIN
  IF me IS NULL OR post IS NULL OR p_reaction_type IS DISTINCT FROM 'fire' THEN
    RAISE EXCEPTION 'Reaction not allowed' USING ERRCODE = '42501';
  END IF;
  INSERT INTO public.community_reactions (post_id, user_id, reaction_type)
  VALUES (post, me, p_reaction_type) ON CONFLICT DO NOTHING;
  SELECT coalesce(jsonb_object_agg(reaction_type, n), '{}') INTO counts
    FROM (SELECT reaction_type, count(*) AS n FROM public.community_reactions
           WHERE post_id = post GROUP BY reaction_type) AS c;
  UPDATE public.community_posts SET reaction_counts = counts WHERE id = post;
  RETURN counts;
END
$$;

CREATE FUNCTION public.batch_get_user_reactions(p_post_ids text[])
RETURNS TABLE (post_id text, reaction_type text)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT r.post_id::text, r.reaction_type FROM public.community_reactions r
   WHERE r.user_id = auth.uid() AND r.post_id::text = ANY (p_post_ids[1:500])
$$;

-- Tags of visible live posts beginning with the query, most used first.
CREATE FUNCTION public.search_community_tags(p_query text, p_limit integer)
RETURNS TABLE (tag text, usage_count bigint)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT t, count(*) FROM public.community_posts p, unnest(p.tags) AS t
   WHERE p.moderation_state = 'visible' AND p.deleted_at IS NULL
     AND lower(t) LIKE replace(replace(replace(lower(coalesce(p_query, '')), '\', '\\'), '%', '\%'),
                               '_', '\_') || '%'
   GROUP BY t ORDER BY count(*) DESC, t
   LIMIT least(greatest(coalesce(p_limit, 10), 0), 50)
$$;

-- At most 20 reports an hour per reporter; one open report per reporter and target.
CREATE FUNCTION public.report_content(p_category text, p_post_id text DEFAULT NULL,
  p_target_handle text DEFAULT NULL, p_comment text DEFAULT NULL) RETURNS json
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  me uuid := standin_private.require_uid();
  post public.community_posts;
  target uuid;
  h text;
  report uuid;
BEGIN
  IF (p_post_id IS NULL) = (p_target_handle IS NULL) OR length(p_comment) > 1000 THEN
    RETURN json_build_object('error', 'invalid');
  END IF;
  IF p_category IS NULL OR p_category NOT IN ('child_safety', 'illegal_content', 'harassment',
      'hate', 'sexual', 'violence', 'personal_data', 'impersonation', 'spam', 'ip_infringement',
      'other') THEN
    RETURN json_build_object('error', 'invalid_category');
  END IF;
  IF p_post_id IS NOT NULL THEN
    SELECT * INTO post FROM public.community_posts WHERE id::text = p_post_id;
    IF NOT FOUND THEN
      RETURN json_build_object('error', 'not_found');
    END IF;
    target := post.author_id;
  ELSE
    h := lower(ltrim(btrim(p_target_handle), '@'));
    SELECT user_id INTO target FROM public.user_profiles WHERE user_profiles.handle = h;
    IF target IS NULL THEN
      RETURN json_build_object('error', 'not_found');
    END IF;
  END IF;
  IF target = me THEN
    RETURN json_build_object('error', 'own_content');
  END IF;
  IF EXISTS (SELECT 1 FROM public.content_reports r WHERE r.reporter_id = me AND r.status <> 'decided'
              AND r.post_id IS NOT DISTINCT FROM post.id
              AND (post.id IS NOT NULL OR r.target_user_id = target)) THEN
    RETURN json_build_object('error', 'duplicate');
  END IF;
  IF (SELECT count(*) FROM public.content_reports r
       WHERE r.reporter_id = me AND r.created_at > now() - interval '1 hour') >= 20 THEN
    RETURN json_build_object('error', 'rate_limited');
  END IF;
  INSERT INTO public.content_reports (reporter_id, target_kind, post_id, target_user_id,
      target_title, target_handle, category, comment)
  VALUES (me, CASE WHEN post.id IS NULL THEN 'profile' ELSE 'post' END, post.id, target,
      post.title, coalesce(h, post.author_handle), p_category, p_comment)
  RETURNING id INTO report;
  RETURN json_build_object('id', report);
END
$$;

-- At most 500 blocks per account.
CREATE FUNCTION public.block_user_by_handle(p_handle text) RETURNS json
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  me uuid := standin_private.require_uid();
  h text := lower(ltrim(btrim(coalesce(p_handle, '')), '@'));
  target uuid;
BEGIN
  SELECT user_id INTO target FROM public.user_profiles WHERE handle = h;
  IF target IS NULL THEN
    RETURN json_build_object('error', 'not_found');
  END IF;
  IF target = me THEN
    RETURN json_build_object('error', 'self');
  END IF;
  IF EXISTS (SELECT 1 FROM public.user_blocks WHERE blocker_id = me AND blocked_id = target) THEN
    RETURN json_build_object('blocked_id', target, 'handle', h, 'already', true);
  END IF;
  IF (SELECT count(*) FROM public.user_blocks WHERE blocker_id = me) >= 500 THEN
    RETURN json_build_object('error', 'limit');
  END IF;
  INSERT INTO public.user_blocks (blocker_id, blocked_id) VALUES (me, target);
  RETURN json_build_object('blocked_id', target, 'handle', h, 'already', false);
END
$$;

CREATE FUNCTION public.unblock_user(p_blocked_id uuid) RETURNS json
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  n integer;
BEGIN
  DELETE FROM public.user_blocks WHERE blocker_id = standin_private.require_uid() AND blocked_id = p_blocked_id;
  GET DIAGNOSTICS n = ROW_COUNT;
  RETURN json_build_object('removed', n);
END
$$;

CREATE FUNCTION public.list_my_blocks()
RETURNS TABLE (blocked_id uuid, handle text, display_name text, created_at timestamptz)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT b.blocked_id, p.handle, p.display_name, b.created_at
    FROM public.user_blocks b LEFT JOIN public.user_profiles p ON p.user_id = b.blocked_id
   WHERE b.blocker_id = standin_private.require_uid() ORDER BY b.created_at DESC
$$;

CREATE FUNCTION public.list_my_reports()
RETURNS TABLE (id uuid, target_kind text, post_id uuid, target_title text, target_handle text,
  category text, comment text, status text, decision text, decision_reason text,
  created_at timestamptz, decided_at timestamptz)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT r.id, r.target_kind, r.post_id, r.target_title, r.target_handle, r.category, r.comment,
         r.status, r.decision, r.decision_reason, r.created_at, r.decided_at
    FROM public.content_reports r
   WHERE r.reporter_id = standin_private.require_uid() ORDER BY r.created_at DESC
$$;

-- Functions are callable by PUBLIC when made; each is given to the roles that need it.
REVOKE EXECUTE ON FUNCTION standin_private.live_post(text), public.increment_post_views(text),
  public.increment_post_shares(text), public.upsert_reaction(text, text),
  public.batch_get_user_reactions(text[]), public.search_community_tags(text, integer),
  public.report_content(text, text, text, text), public.block_user_by_handle(text),
  public.unblock_user(uuid), public.list_my_blocks(), public.list_my_reports() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.increment_post_views(text), public.increment_post_shares(text),
  public.upsert_reaction(text, text), public.batch_get_user_reactions(text[]),
  public.search_community_tags(text, integer) TO anon, authenticated;
GRANT EXECUTE ON FUNCTION public.report_content(text, text, text, text),
  public.block_user_by_handle(text), public.unblock_user(uuid), public.list_my_blocks(),
  public.list_my_reports() TO authenticated;
