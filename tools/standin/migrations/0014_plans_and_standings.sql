-- Personal plans, team achievements, plan progress views and the weekly team leaderboard.

CREATE TABLE public.personal_plans (
  id text PRIMARY KEY,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  encrypted_data text NOT NULL,
  data_nonce text NOT NULL,
  data_size_bytes bigint,
  plan_type text NOT NULL DEFAULT 'training' CHECK (plan_type IN ('training', 'match', 'review')),
  scheduled_at timestamptz,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE public.personal_plans ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.personal_plans TO authenticated;
CREATE POLICY own_select ON public.personal_plans FOR SELECT TO authenticated USING (user_id = auth.uid());
CREATE POLICY own_insert ON public.personal_plans FOR INSERT TO authenticated WITH CHECK (user_id = auth.uid());
CREATE POLICY own_update ON public.personal_plans FOR UPDATE TO authenticated USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid());
CREATE POLICY own_delete ON public.personal_plans FOR DELETE TO authenticated USING (user_id = auth.uid());

CREATE TABLE public.team_player_achievements (
  team_id uuid NOT NULL REFERENCES public.teams (id) ON DELETE CASCADE,
  player_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  achievement_id text NOT NULL CHECK (length(achievement_id) BETWEEN 1 AND 64),
  points_awarded integer NOT NULL DEFAULT 0 CHECK (points_awarded BETWEEN 0 AND 10000),
  unlocked_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (team_id, player_id, achievement_id)
);
ALTER TABLE public.team_player_achievements ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE ON public.team_player_achievements TO authenticated;
CREATE POLICY member_select ON public.team_player_achievements FOR SELECT TO authenticated
  USING (standin_private.team_role(team_id) IS NOT NULL);
CREATE POLICY own_insert ON public.team_player_achievements FOR INSERT TO authenticated
  WITH CHECK (player_id = auth.uid() AND standin_private.team_role(team_id) IS NOT NULL);
CREATE POLICY own_update ON public.team_player_achievements FOR UPDATE TO authenticated
  USING (player_id = auth.uid())
  WITH CHECK (player_id = auth.uid() AND standin_private.team_role(team_id) IS NOT NULL);

DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['personal_plans', 'team_player_achievements'] LOOP
    EXECUTE format('CREATE TRIGGER set_updated_at BEFORE INSERT OR UPDATE ON public.%I FOR EACH ROW EXECUTE FUNCTION public.set_updated_at()', t);
    EXECUTE format('CREATE TRIGGER announce_change AFTER INSERT OR UPDATE OR DELETE ON public.%I '
                   'FOR EACH ROW EXECUTE FUNCTION realtime.announce_change()', t);
  END LOOP;
END
$$;

-- A plan's progress rows: the owner and coaches see every member's, a player their own.
CREATE FUNCTION public.get_team_plan_progress(p_plan_id text)
RETURNS TABLE (plan_id text, user_id uuid, status text, items_completed integer,
  total_items integer, updated_at timestamptz)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  team uuid := (SELECT p.team_id FROM public.team_training_plans p WHERE p.id = p_plan_id);
  staff boolean;
BEGIN
  PERFORM standin_private.require_role(team, ARRAY['owner', 'coach', 'player']);
  staff := standin_private.is_team_staff(team);
  RETURN QUERY SELECT g.plan_id, g.user_id, g.status, g.items_completed, g.total_items, g.updated_at
    FROM public.team_plan_progress g
   WHERE g.plan_id = p_plan_id AND (staff OR g.user_id = auth.uid())
   ORDER BY g.updated_at DESC;
END
$$;

-- Every active player of the plan's team with how far they have come; for the owner and coaches.
CREATE FUNCTION public.get_team_plan_readiness(p_plan_id text)
RETURNS TABLE (user_id uuid, display_name text, handle text, status text, items_completed integer,
  total_items integer, updated_at timestamptz)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  team uuid := (SELECT p.team_id FROM public.team_training_plans p WHERE p.id = p_plan_id);
BEGIN
  PERFORM standin_private.require_role(team, ARRAY['owner', 'coach']);
  RETURN QUERY SELECT m.user_id, pr.display_name, pr.handle, coalesce(g.status, 'not_started'),
      coalesce(g.items_completed, 0), coalesce(g.total_items, 0), g.updated_at
    FROM public.team_members m
    LEFT JOIN public.team_plan_progress g ON g.plan_id = p_plan_id AND g.user_id = m.user_id
    LEFT JOIN public.user_profiles pr ON pr.user_id = m.user_id
   WHERE m.team_id = team AND m.status = 'active' AND m.role = 'player'
   ORDER BY m.joined_at;
END
$$;

-- This week's standings (weeks start on Monday, UTC): achievement points, plays viewed and plans
-- completed this week, ranked by points.
CREATE FUNCTION public.get_team_leaderboard(p_team_id uuid) RETURNS json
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
            CROSS JOIN LATERAL (SELECT count(*)::integer AS viewed FROM public.team_strategy_views w
                                 WHERE w.team_id = p_team_id AND w.user_id = m.user_id
                                   AND w.last_viewed_at >= week_start) v
            CROSS JOIN LATERAL (SELECT count(*)::integer AS completed FROM public.team_plan_progress g
                                 WHERE g.team_id = p_team_id AND g.user_id = m.user_id
                                   AND g.status = 'completed' AND g.updated_at >= week_start) c
           WHERE m.team_id = p_team_id AND m.status = 'active') AS s;
  RETURN json_build_object('week_start', week_start, 'week_end', week_start + interval '7 days',
    'rankings', rankings);
END
$$;

-- Functions are callable by PUBLIC when made; each is given to the roles that need it.
REVOKE EXECUTE ON FUNCTION public.get_team_plan_progress(text), public.get_team_plan_readiness(text),
  public.get_team_leaderboard(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.get_team_plan_progress(text), public.get_team_plan_readiness(text),
  public.get_team_leaderboard(uuid) TO authenticated;
