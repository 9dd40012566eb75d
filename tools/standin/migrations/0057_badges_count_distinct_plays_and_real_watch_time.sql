-- The counters awards are checked against count what the achievements name, not the rows a
-- client chose to insert: "View 25 team strategies" needs 25 different plays of the team (a play
-- viewed 25 times is one), completions likewise, and watch time counts each view at most for the
-- time it stood open on the server's clock (from its start, which cannot lie in the future or
-- move afterwards, to its last write) and at most for its play's length. The sharer, an owner or
-- coach, stores the play's length with the play; a play without one counts at most as long as
-- any play can last (100 keyframes of at most 5 s). Right answers stay counted per answer, each
-- for an exercise of the player's own team.

ALTER TABLE public.team_strategies
  ADD COLUMN play_seconds integer CHECK (play_seconds >= 0);

-- A view starts no later than it reaches the server, and its start stays put: the time it stood
-- open is measured from it.
CREATE FUNCTION standin_private.view_starts_by_now() RETURNS trigger
LANGUAGE plpgsql SET search_path = '' AS $$
BEGIN
  NEW.viewed_at := least(coalesce(NEW.viewed_at, now()), now());
  NEW.created_at := now();
  RETURN NEW;
END
$$;
CREATE TRIGGER view_starts_by_now BEFORE INSERT ON public.team_strategy_views
  FOR EACH ROW EXECUTE FUNCTION standin_private.view_starts_by_now();

CREATE OR REPLACE FUNCTION standin_private.keep_view_columns() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  NEW.id := OLD.id;
  NEW.team_id := OLD.team_id;
  NEW.team_strategy_id := OLD.team_strategy_id;
  NEW.viewer_id := OLD.viewer_id;
  NEW.created_at := OLD.created_at;
  NEW.viewed_at := OLD.viewed_at;
  IF OLD.viewer_id = auth.uid() THEN
    NEW.resolved_at := OLD.resolved_at;
    NEW.resolved_by := OLD.resolved_by;
  ELSE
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

-- The seconds one view counts for.
CREATE FUNCTION standin_private.view_watch_seconds(p_view public.team_strategy_views,
  p_play_seconds integer) RETURNS integer
LANGUAGE sql IMMUTABLE SET search_path = '' AS $$
  SELECT least(greatest(coalesce(p_view.view_duration_seconds, 0), 0),
               greatest(floor(extract(epoch FROM p_view.updated_at - p_view.viewed_at)), 0)::integer,
               coalesce(p_play_seconds, 500))
$$;
REVOKE EXECUTE ON FUNCTION
  standin_private.view_watch_seconds(public.team_strategy_views, integer) FROM PUBLIC;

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
    'totalWatchTimeSeconds',
      coalesce((SELECT sum(standin_private.view_watch_seconds(v, s.play_seconds))::integer
                  FROM public.team_strategy_views v
                  LEFT JOIN public.team_strategies s ON s.id = v.team_strategy_id
                 WHERE v.team_id = p_team_id AND v.viewer_id = p_player_id), 0),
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
