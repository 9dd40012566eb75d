-- A member watches one thing at a time: views that stand open at the same moment count that
-- moment once, whichever plays they show. Counted per play, ten plays opened side by side let
-- ten rows each claim the same seconds.
CREATE OR REPLACE FUNCTION standin_private.member_watch_seconds(p_team_id uuid, p_player_id uuid)
RETURNS integer
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  WITH spans AS (
    SELECT v.created_at AS s,
           v.created_at + make_interval(secs => standin_private.view_watch_seconds(v, p.play_seconds))
             AS e
      FROM public.team_strategy_views v
      LEFT JOIN public.team_strategies p ON p.id = v.team_strategy_id
     WHERE v.team_id = p_team_id AND v.viewer_id = p_player_id),
  marked AS (
    SELECT s, e,
           max(e) OVER (ORDER BY s, e ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING) AS reached
      FROM spans WHERE e > s),
  islands AS (
    SELECT s, e,
           sum(CASE WHEN reached IS NULL OR s > reached THEN 1 ELSE 0 END)
             OVER (ORDER BY s, e ROWS UNBOUNDED PRECEDING) AS island
      FROM marked)
  SELECT coalesce(sum(seconds), 0)::integer
    FROM (SELECT floor(extract(epoch FROM max(e) - min(s)))::integer AS seconds
            FROM islands GROUP BY island) i
$$;
REVOKE EXECUTE ON FUNCTION standin_private.member_watch_seconds(uuid, uuid) FROM PUBLIC;
