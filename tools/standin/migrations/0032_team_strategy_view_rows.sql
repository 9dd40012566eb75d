-- One row per viewing of a team play instead of one counter per player: the client inserts a row
-- when a view starts and updates it with its duration, frames and completion when it ends, and a
-- view queued while offline arrives later as an upsert on its id. A player may flag a view with a
-- question; the owner and coaches read the team's views and mark those questions resolved.
DROP TABLE public.team_strategy_views;

CREATE TABLE public.team_strategy_views (
  id uuid PRIMARY KEY,
  team_id uuid NOT NULL REFERENCES public.teams (id) ON DELETE CASCADE,
  team_strategy_id text NOT NULL REFERENCES public.team_strategies (id) ON DELETE CASCADE,
  viewer_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  viewed_at timestamptz NOT NULL DEFAULT now(),
  view_duration_seconds integer CHECK (view_duration_seconds >= 0),
  completion_status text NOT NULL DEFAULT 'viewed'
    CHECK (completion_status IN ('viewed', 'completed', 'needs_clarification')),
  frames_viewed integer,
  total_frames integer,
  feedback_text text,
  feedback_at timestamptz,
  resolved_at timestamptz,
  resolved_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX team_strategy_views_team ON public.team_strategy_views (team_id, viewed_at);
CREATE INDEX team_strategy_views_play ON public.team_strategy_views (team_strategy_id);

-- The play must be the team's own, so a view cannot be filed under another team.
CREATE FUNCTION standin_private.view_play_team(p_team_strategy_id text) RETURNS uuid
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT team_id FROM public.team_strategies WHERE id = p_team_strategy_id
$$;

-- Who the row is about never changes. The viewer writes the view's own columns, staff only the
-- resolved pair: each keeps the other's columns as they were.
CREATE FUNCTION standin_private.keep_view_columns() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  NEW.id := OLD.id;
  NEW.team_id := OLD.team_id;
  NEW.team_strategy_id := OLD.team_strategy_id;
  NEW.viewer_id := OLD.viewer_id;
  NEW.created_at := OLD.created_at;
  IF OLD.viewer_id = auth.uid() THEN
    NEW.resolved_at := OLD.resolved_at;
    NEW.resolved_by := OLD.resolved_by;
  ELSE
    NEW.viewed_at := OLD.viewed_at;
    NEW.view_duration_seconds := OLD.view_duration_seconds;
    NEW.completion_status := OLD.completion_status;
    NEW.frames_viewed := OLD.frames_viewed;
    NEW.total_frames := OLD.total_frames;
    NEW.feedback_text := OLD.feedback_text;
    NEW.feedback_at := OLD.feedback_at;
  END IF;
  RETURN NEW;
END
$$;

CREATE TRIGGER keep_view_columns BEFORE UPDATE ON public.team_strategy_views
  FOR EACH ROW EXECUTE FUNCTION standin_private.keep_view_columns();
CREATE TRIGGER set_updated_at BEFORE INSERT OR UPDATE ON public.team_strategy_views
  FOR EACH ROW EXECUTE FUNCTION public.set_updated_at();

ALTER TABLE public.team_strategy_views ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE ON public.team_strategy_views TO authenticated;
CREATE POLICY viewer_or_staff_select ON public.team_strategy_views FOR SELECT TO authenticated
  USING (viewer_id = auth.uid() OR standin_private.is_team_staff(team_id));
CREATE POLICY viewer_insert ON public.team_strategy_views FOR INSERT TO authenticated
  WITH CHECK (viewer_id = auth.uid() AND team_id IN (SELECT standin_private.active_team_ids())
              AND standin_private.view_play_team(team_strategy_id) = team_id);
CREATE POLICY viewer_or_staff_update ON public.team_strategy_views FOR UPDATE TO authenticated
  USING (viewer_id = auth.uid() OR standin_private.is_team_staff(team_id))
  WITH CHECK (viewer_id = auth.uid() OR standin_private.is_team_staff(team_id));

-- Viewing figures of the team's plays for its owner and coaches, from the view rows: the team's
-- totals, or one play's with each viewer and the questions asked. A play's completion rate is
-- the share of its views watched to the end, in percent; the team's is the mean over the plays
-- that were viewed.
CREATE OR REPLACE FUNCTION public.get_team_strategy_stats(p_team_id uuid,
                                                          p_team_strategy_id text DEFAULT NULL)
RETURNS json
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  result json;
BEGIN
  PERFORM standin_private.require_role(p_team_id, ARRAY['owner', 'coach']);
  IF p_team_strategy_id IS NULL THEN
    SELECT json_build_object(
        'team_id', p_team_id,
        'total_strategies', (SELECT count(*)::integer FROM public.team_strategies
                              WHERE team_id = p_team_id AND status = 'active'),
        'total_views', (SELECT count(*)::integer FROM public.team_strategy_views
                         WHERE team_id = p_team_id),
        'unique_viewers', (SELECT count(DISTINCT viewer_id)::integer
                             FROM public.team_strategy_views WHERE team_id = p_team_id),
        'strategies_with_views', (SELECT count(DISTINCT team_strategy_id)::integer
                                    FROM public.team_strategy_views WHERE team_id = p_team_id),
        'avg_completion_rate', coalesce((
          SELECT avg(r.rate)::float8
            FROM (SELECT 100.0 * count(*) FILTER (WHERE completion_status = 'completed')
                         / count(*) AS rate
                    FROM public.team_strategy_views WHERE team_id = p_team_id
                   GROUP BY team_strategy_id) r), 0.0))
      INTO result;
    RETURN result;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM public.team_strategies
                  WHERE id = p_team_strategy_id AND team_id = p_team_id) THEN
    RAISE EXCEPTION 'Team strategy not found' USING ERRCODE = 'P0002';
  END IF;
  SELECT json_build_object(
      'strategy_id', p_team_strategy_id,
      'total_views', (SELECT count(*)::integer FROM public.team_strategy_views
                       WHERE team_strategy_id = p_team_strategy_id),
      'unique_viewers', (SELECT count(DISTINCT viewer_id)::integer FROM public.team_strategy_views
                          WHERE team_strategy_id = p_team_strategy_id),
      'avg_duration_seconds', coalesce((SELECT avg(view_duration_seconds)::float8
                                          FROM public.team_strategy_views
                                         WHERE team_strategy_id = p_team_strategy_id), 0.0),
      'completed_count', (SELECT count(*)::integer FROM public.team_strategy_views
                           WHERE team_strategy_id = p_team_strategy_id
                             AND completion_status = 'completed'),
      'needs_clarification_count', (SELECT count(*)::integer FROM public.team_strategy_views
                                     WHERE team_strategy_id = p_team_strategy_id
                                       AND completion_status = 'needs_clarification'),
      'viewer_breakdown', coalesce((
        SELECT json_agg(json_build_object('viewer_id', b.viewer_id, 'display_name', p.display_name,
                          'view_count', b.view_count, 'last_viewed', b.last_viewed,
                          'latest_status', b.latest_status)
                        ORDER BY b.last_viewed DESC, b.viewer_id)
          FROM (SELECT DISTINCT ON (viewer_id) viewer_id,
                       (count(*) OVER (PARTITION BY viewer_id))::integer AS view_count,
                       viewed_at AS last_viewed, completion_status AS latest_status
                  FROM public.team_strategy_views
                 WHERE team_strategy_id = p_team_strategy_id
                 ORDER BY viewer_id, viewed_at DESC, id) b
          LEFT JOIN public.user_profiles p ON p.user_id = b.viewer_id), '[]'::json),
      'clarifications', coalesce((
        SELECT json_agg(json_build_object('view_id', v.id, 'viewer_id', v.viewer_id,
                          'display_name', p.display_name, 'feedback_text', v.feedback_text,
                          'feedback_at', v.feedback_at, 'resolved_at', v.resolved_at,
                          'resolved_by', v.resolved_by)
                        ORDER BY coalesce(v.feedback_at, v.viewed_at) DESC, v.id)
          FROM public.team_strategy_views v
          LEFT JOIN public.user_profiles p ON p.user_id = v.viewer_id
         WHERE v.team_strategy_id = p_team_strategy_id
           AND v.completion_status = 'needs_clarification'), '[]'::json))
    INTO result;
  RETURN result;
END
$$;

-- The caller's own counters in one team, from their view rows.
CREATE OR REPLACE FUNCTION public.get_player_gamification_stats(p_team_id uuid) RETURNS json
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  me uuid;
  week_start timestamptz := date_trunc('week', now() AT TIME ZONE 'UTC') AT TIME ZONE 'UTC';
  plans integer;
BEGIN
  PERFORM standin_private.require_role(p_team_id, ARRAY['owner', 'coach', 'player']);
  me := auth.uid();
  SELECT count(*) INTO plans FROM public.team_plan_progress
   WHERE team_id = p_team_id AND user_id = me AND status = 'completed';
  RETURN json_build_object(
    'total_views', (SELECT count(*)::integer FROM public.team_strategy_views
                     WHERE team_id = p_team_id AND viewer_id = me),
    'total_completions', (SELECT count(*)::integer FROM public.team_strategy_views
                           WHERE team_id = p_team_id AND viewer_id = me
                             AND completion_status = 'completed'),
    'total_watch_time_seconds', coalesce((SELECT sum(view_duration_seconds)::integer
                                            FROM public.team_strategy_views
                                           WHERE team_id = p_team_id AND viewer_id = me), 0),
    -- Plays whose first view by the caller was watched to the end.
    'first_view_completions', (SELECT count(*)::integer
                                 FROM (SELECT DISTINCT ON (team_strategy_id) completion_status
                                         FROM public.team_strategy_views
                                        WHERE team_id = p_team_id AND viewer_id = me
                                        ORDER BY team_strategy_id, viewed_at, id) f
                                WHERE f.completion_status = 'completed'),
    'plans_completed', plans,
    'exercises_right', (SELECT count(*) FROM public.team_exercise_results
                         WHERE team_id = p_team_id AND user_id = me AND outcome = 'right'),
    'unlocked_achievement_ids', coalesce((SELECT json_agg(achievement_id ORDER BY unlocked_at, achievement_id)
                                           FROM public.team_player_achievements
                                          WHERE team_id = p_team_id AND player_id = me), '[]'),
    'total_points', coalesce((SELECT sum(points_awarded) FROM public.team_player_achievements
                               WHERE team_id = p_team_id AND player_id = me), 0),
    'weekly_points', coalesce((SELECT sum(points_awarded) FROM public.team_player_achievements
                                WHERE team_id = p_team_id AND player_id = me
                                  AND unlocked_at >= week_start), 0));
END
$$;

-- This week's standings: points of the week, the plays each member viewed this week, the plans
-- completed this week, ranked by points.
CREATE OR REPLACE FUNCTION public.get_team_leaderboard(p_team_id uuid) RETURNS json
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  week_start timestamptz := date_trunc('week', now() AT TIME ZONE 'UTC') AT TIME ZONE 'UTC';
  rankings json;
BEGIN
  PERFORM standin_private.require_role(p_team_id, ARRAY['owner', 'coach', 'player']);
  IF NOT (SELECT leaderboard_enabled FROM public.teams WHERE id = p_team_id) THEN
    RAISE EXCEPTION 'Leaderboard disabled' USING ERRCODE = 'P0001';
  END IF;
  SELECT coalesce(json_agg(json_build_object('user_id', s.user_id, 'points', s.points,
      'strategies_viewed', s.viewed, 'completed_count', s.completed, 'rank', s.rank)
      ORDER BY s.rank, s.user_id), '[]')
    INTO rankings
    FROM (SELECT m.user_id, x.points, v.viewed, c.completed,
                 rank() OVER (ORDER BY x.points DESC) AS rank
            FROM public.team_members m
            CROSS JOIN LATERAL (SELECT coalesce(sum(a.points_awarded), 0)::integer AS points
                                  FROM public.team_player_achievements a
                                 WHERE a.team_id = p_team_id AND a.player_id = m.user_id
                                   AND a.unlocked_at >= week_start) x
            CROSS JOIN LATERAL (SELECT count(DISTINCT w.team_strategy_id)::integer AS viewed
                                  FROM public.team_strategy_views w
                                 WHERE w.team_id = p_team_id AND w.viewer_id = m.user_id
                                   AND w.viewed_at >= week_start) v
            CROSS JOIN LATERAL (SELECT count(*)::integer AS completed FROM public.team_plan_progress g
                                 WHERE g.team_id = p_team_id AND g.user_id = m.user_id
                                   AND g.status = 'completed' AND g.updated_at >= week_start) c
           WHERE m.team_id = p_team_id AND m.status = 'active') AS s;
  RETURN json_build_object('week_start', week_start, 'week_end', week_start + interval '7 days',
    'rankings', rankings);
END
$$;
