-- A team takes content writes only while it is active, or ownerless and archived for less than
-- thirty days (a team whose owner left locks then and is read-only). Until now only the client
-- refused; a modified client kept writing into a locked, suspended or owned archived team. The
-- backend's own functions (rotations, dissolving, parting members) are not held by this.
CREATE FUNCTION standin_private.team_accepts_writes(p_team_id uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = '' AS $$
  SELECT coalesce((SELECT t.status = 'active'
                       OR (t.status = 'archived' AND t.owner_id IS NULL
                           AND (t.ownerless_since IS NULL
                                OR now() < t.ownerless_since + interval '30 days'))
                     FROM public.teams t WHERE t.id = p_team_id), false)
$$;

CREATE FUNCTION standin_private.require_writable_team() RETURNS trigger
LANGUAGE plpgsql SET search_path = '' AS $$
DECLARE
  team uuid;
BEGIN
  IF TG_OP = 'DELETE' THEN
    team := OLD.team_id;
  ELSE
    team := NEW.team_id;
  END IF;
  -- Others than the team's members are refused by the row rules, which tell them nothing.
  IF current_user IN ('anon', 'authenticated') AND standin_private.team_role(team) IS NOT NULL
     AND NOT standin_private.team_accepts_writes(team) THEN
    RAISE EXCEPTION 'Team is read-only: its owner left' USING ERRCODE = 'P0001';
  END IF;
  IF TG_OP = 'DELETE' THEN
    RETURN OLD;
  END IF;
  RETURN NEW;
END
$$;

DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['team_strategies', 'team_training_plans', 'team_plan_reminders',
      'team_member_positions', 'team_threads', 'team_thread_messages']
  LOOP
    EXECUTE format('CREATE TRIGGER require_writable_team BEFORE INSERT OR UPDATE OR DELETE '
                   'ON public.%I FOR EACH ROW EXECUTE FUNCTION '
                   'standin_private.require_writable_team()', t);
  END LOOP;
END
$$;
