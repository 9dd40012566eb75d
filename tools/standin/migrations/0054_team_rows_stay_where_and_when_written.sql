-- A thread message stays in a thread of its own team when its author edits it, and a message or
-- an audit entry is dated by the server: a client cannot move its message into another team,
-- nor date one ahead to keep its thread on top. A dissolved team's row stays its thirty days
-- even against its former owner.

ALTER POLICY author_update ON public.team_thread_messages
  WITH CHECK (author_id = auth.uid() AND standin_private.team_role(team_id) IS NOT NULL
              AND standin_private.thread_team(thread_id) = team_id);

CREATE FUNCTION standin_private.stamp_created_now() RETURNS trigger
LANGUAGE plpgsql SET search_path = '' AS $$
BEGIN
  IF current_user IN ('anon', 'authenticated') THEN
    NEW.created_at := CASE WHEN TG_OP = 'INSERT' THEN now() ELSE OLD.created_at END;
  END IF;
  RETURN NEW;
END
$$;

-- The thread's last message time, counted after the insert, is then the server's too.
CREATE TRIGGER created_now BEFORE INSERT OR UPDATE ON public.team_thread_messages
  FOR EACH ROW EXECUTE FUNCTION standin_private.stamp_created_now();
CREATE TRIGGER created_now BEFORE INSERT ON public.team_audit_log
  FOR EACH ROW EXECUTE FUNCTION standin_private.stamp_created_now();

ALTER POLICY owner_delete ON public.teams
  USING (owner_id = auth.uid() AND status <> 'dissolved');
