-- A dissolved team keeps its row, marked "dissolved", for thirty days: a former member's device
-- that finds no membership any more reads the team and tells a dissolution from a removal. What
-- the team shared goes at once; the memberships end (so nothing of the team is read or written
-- through them), and the team row with its former member rows goes at the next dissolution after
-- the thirty days. A team's other states and its ownerless winding down are unchanged.
ALTER TABLE public.teams
  DROP CONSTRAINT teams_status_check,
  ADD CONSTRAINT teams_status_check
    CHECK (status IN ('active', 'suspended', 'archived', 'dissolved')),
  ADD COLUMN dissolved_at timestamptz;

-- Dissolved teams, still readable, of which the caller was a member.
CREATE FUNCTION standin_private.dissolved_team_ids() RETURNS SETOF uuid
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = '' ROWS 1 AS $$
BEGIN
  RETURN QUERY SELECT t.id FROM public.teams t JOIN public.team_members m ON m.team_id = t.id
                WHERE m.user_id = auth.uid() AND t.status = 'dissolved'
                  AND t.dissolved_at > now() - interval '30 days';
END
$$;

ALTER POLICY member_select ON public.teams
  USING ((owner_id = auth.uid() AND status <> 'dissolved')
         OR id IN (SELECT standin_private.active_team_ids())
         OR id IN (SELECT standin_private.dissolved_team_ids()));

CREATE OR REPLACE FUNCTION public.dissolve_team(p_team_id uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
BEGIN
  PERFORM standin_private.require_role(p_team_id, ARRAY['owner']);
  DELETE FROM public.teams WHERE status = 'dissolved' AND dissolved_at <= now() - interval '30 days';
  DELETE FROM public.team_gsk_rotations WHERE team_id = p_team_id;
  DELETE FROM public.team_strategies WHERE team_id = p_team_id;
  DELETE FROM public.team_training_plans WHERE team_id = p_team_id;
  DELETE FROM public.team_member_positions WHERE team_id = p_team_id;
  DELETE FROM public.team_threads WHERE team_id = p_team_id;
  DELETE FROM public.team_thread_messages WHERE team_id = p_team_id;
  DELETE FROM public.team_thread_reads WHERE team_id = p_team_id;
  DELETE FROM public.team_invitations WHERE team_id = p_team_id;
  DELETE FROM public.team_notification_prefs WHERE team_id = p_team_id;
  DELETE FROM public.team_player_achievements WHERE team_id = p_team_id;
  DELETE FROM public.team_plan_progress WHERE team_id = p_team_id;
  DELETE FROM public.team_exercise_results WHERE team_id = p_team_id;
  DELETE FROM public.team_strategy_views WHERE team_id = p_team_id;
  DELETE FROM public.team_audit_log WHERE team_id = p_team_id;
  UPDATE public.team_members
     SET status = 'removed', wrapped_gsk = NULL, gsk_wrap_nonce = NULL,
         gsk_wrap_ephemeral_key = NULL, gsk_version = NULL
   WHERE team_id = p_team_id;
  UPDATE public.teams
     SET status = 'dissolved', dissolved_at = now(), pending_rekey = false,
         leaderboard_enabled = false, encrypted_folders = NULL, folders_nonce = NULL
   WHERE id = p_team_id;
END
$$;

-- An owner's account deletion leaves a dissolved team as it is.
CREATE OR REPLACE FUNCTION standin_private.leave_owned_teams_ownerless() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
BEGIN
  UPDATE public.teams
    SET owner_id = NULL, status = 'archived', ownerless_since = now(), updated_at = now()
    WHERE owner_id = OLD.id AND status <> 'dissolved';
  RETURN OLD;
END
$$;
