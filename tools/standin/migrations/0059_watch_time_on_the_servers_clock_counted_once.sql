-- Watch time is measured on the server's clock alone: from the moment a view's row reached the
-- server (its `created_at`, which the server stamps) to its last write, never from the start the
-- client gives (`viewed_at`, which stays the client's, for the day it is counted under and for
-- a view queued offline). A start the client may date back let any number of rows each claim
-- the time since. And views of one play by one member that stand open at the same time are one
-- stretch of watching: the watch time counts the union of their stretches, so rows written side
-- by side add nothing.

CREATE OR REPLACE FUNCTION standin_private.view_watch_seconds(p_view public.team_strategy_views,
  p_play_seconds integer) RETURNS integer
LANGUAGE sql IMMUTABLE SET search_path = '' AS $$
  SELECT least(greatest(coalesce(p_view.view_duration_seconds, 0), 0),
               greatest(floor(extract(epoch FROM p_view.updated_at - p_view.created_at)), 0)::integer,
               coalesce(p_play_seconds, 500))
$$;

-- The seconds a member watched the team's plays: per play, the length of the union of the
-- stretches its views stood open on the server's clock (each as long as `view_watch_seconds`
-- counts it).
CREATE FUNCTION standin_private.member_watch_seconds(p_team_id uuid, p_player_id uuid)
RETURNS integer
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  WITH spans AS (
    SELECT v.team_strategy_id AS play, v.created_at AS s,
           v.created_at + make_interval(secs => standin_private.view_watch_seconds(v, p.play_seconds))
             AS e
      FROM public.team_strategy_views v
      LEFT JOIN public.team_strategies p ON p.id = v.team_strategy_id
     WHERE v.team_id = p_team_id AND v.viewer_id = p_player_id),
  marked AS (
    SELECT play, s, e,
           max(e) OVER (PARTITION BY play ORDER BY s, e
                        ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING) AS reached
      FROM spans WHERE e > s),
  islands AS (
    SELECT play, s, e,
           sum(CASE WHEN reached IS NULL OR s > reached THEN 1 ELSE 0 END)
             OVER (PARTITION BY play ORDER BY s, e ROWS UNBOUNDED PRECEDING) AS island
      FROM marked)
  SELECT coalesce(sum(seconds), 0)::integer
    FROM (SELECT floor(extract(epoch FROM max(e) - min(s)))::integer AS seconds
            FROM islands GROUP BY play, island) i
$$;
REVOKE EXECUTE ON FUNCTION standin_private.member_watch_seconds(uuid, uuid) FROM PUBLIC;

CREATE OR REPLACE FUNCTION standin_private.player_counters(p_team_id uuid, p_player_id uuid)
RETURNS jsonb
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT jsonb_build_object(
    'totalViews', (SELECT count(DISTINCT team_strategy_id)::integer
                     FROM public.team_strategy_views
                    WHERE team_id = p_team_id AND viewer_id = p_player_id),
    'totalCompletions', (SELECT count(DISTINCT team_strategy_id)::integer
                           FROM public.team_strategy_views
                          WHERE team_id = p_team_id AND viewer_id = p_player_id
                            AND completion_status = 'completed'),
    'totalWatchTimeSeconds', standin_private.member_watch_seconds(p_team_id, p_player_id),
    -- Plays whose first view by the player was watched to the end.
    'firstViewCompletions', (SELECT count(*)::integer
                               FROM (SELECT DISTINCT ON (team_strategy_id) completion_status
                                       FROM public.team_strategy_views
                                      WHERE team_id = p_team_id AND viewer_id = p_player_id
                                      ORDER BY team_strategy_id, viewed_at, id) f
                              WHERE f.completion_status = 'completed'),
    'plansCompleted', (SELECT count(*)::integer FROM public.team_plan_progress
                        WHERE team_id = p_team_id AND user_id = p_player_id
                          AND status = 'completed'),
    'exercisesRight', (SELECT count(*)::integer FROM public.team_exercise_results
                        WHERE team_id = p_team_id AND user_id = p_player_id AND outcome = 'right'))
$$;
