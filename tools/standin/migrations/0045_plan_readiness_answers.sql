-- The coach's readiness list reads the players' answers on a plan: per active player how many
-- answers were given, right and close, when the last came, and whether the player is ready (the
-- study is completed and the latest answer on every item answered is not "off").
DROP FUNCTION public.get_team_plan_readiness(text);

CREATE FUNCTION public.get_team_plan_readiness(p_plan_id text)
RETURNS TABLE (user_id uuid, answered integer, "right" integer, "close" integer,
  last_answered_at timestamptz, ready boolean)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  team uuid := (SELECT p.team_id FROM public.team_training_plans p WHERE p.id = p_plan_id);
BEGIN
  PERFORM standin_private.require_role(team, ARRAY['owner', 'coach']);
  RETURN QUERY
    SELECT m.user_id,
           coalesce(a.answered, 0), coalesce(a.right_count, 0), coalesce(a.close_count, 0),
           a.last_at,
           coalesce(g.status = 'completed' OR g.completed_at IS NOT NULL, false)
             AND NOT EXISTS (
               SELECT 1 FROM (
                 SELECT DISTINCT ON (r.item_key) r.outcome
                   FROM public.team_exercise_results r
                  WHERE r.plan_id = p_plan_id AND r.user_id = m.user_id
                  ORDER BY r.item_key, r.created_at DESC, r.id DESC) latest
                WHERE latest.outcome = 'off')
      FROM public.team_members m
      LEFT JOIN public.team_plan_progress g ON g.plan_id = p_plan_id AND g.user_id = m.user_id
      LEFT JOIN LATERAL (
        SELECT count(*)::integer AS answered,
               count(*) FILTER (WHERE r.outcome = 'right')::integer AS right_count,
               count(*) FILTER (WHERE r.outcome = 'close')::integer AS close_count,
               max(r.created_at) AS last_at
          FROM public.team_exercise_results r
         WHERE r.plan_id = p_plan_id AND r.user_id = m.user_id) a ON true
     WHERE m.team_id = team AND m.status = 'active' AND m.role = 'player'
     ORDER BY m.joined_at;
END
$$;

REVOKE EXECUTE ON FUNCTION public.get_team_plan_readiness(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.get_team_plan_readiness(text) TO authenticated;
