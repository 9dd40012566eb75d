-- Team threads keep their own counters and who resolved them, read marks take their team from the
-- thread, and a folder manifest write answers the new version in an object.

-- The folder manifest moves on only from the version its writer read.
DROP FUNCTION public.update_team_folders(uuid, integer, text, text);
CREATE FUNCTION public.update_team_folders(p_team_id uuid, p_expected_version integer,
  p_encrypted_folders text, p_folders_nonce text) RETURNS json
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v integer;
BEGIN
  PERFORM standin_private.require_role(p_team_id, ARRAY['owner', 'coach']);
  UPDATE public.teams
     SET encrypted_folders = convert_to(p_encrypted_folders, 'UTF8'),
         folders_nonce = convert_to(p_folders_nonce, 'UTF8'), folders_version = folders_version + 1
   WHERE id = p_team_id AND folders_version = p_expected_version
  RETURNING folders_version INTO v;
  IF v IS NULL THEN
    RAISE EXCEPTION 'Folder manifest conflict' USING ERRCODE = 'P0001';
  END IF;
  RETURN json_build_object('version', v);
END
$$;
REVOKE EXECUTE ON FUNCTION public.update_team_folders(uuid, integer, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.update_team_folders(uuid, integer, text, text) TO authenticated;

-- A thread has no last message until its first one.
ALTER TABLE public.team_threads
  ALTER COLUMN last_message_at DROP NOT NULL,
  ALTER COLUMN last_message_at DROP DEFAULT,
  ADD COLUMN message_count integer NOT NULL DEFAULT 0,
  ADD COLUMN resolved_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
  ADD COLUMN resolved_at timestamptz;
UPDATE public.team_threads t
   SET message_count = (SELECT count(*) FROM public.team_thread_messages m WHERE m.thread_id = t.id),
       last_message_at = (SELECT max(created_at) FROM public.team_thread_messages m
                           WHERE m.thread_id = t.id);

-- Any member who may post counts the message on the thread, whatever they may change of it.
CREATE FUNCTION standin_private.count_thread_message() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
BEGIN
  UPDATE public.team_threads
     SET message_count = message_count + 1, last_message_at = NEW.created_at
   WHERE id = NEW.thread_id;
  RETURN NEW;
END
$$;
CREATE TRIGGER team_thread_messages_count AFTER INSERT ON public.team_thread_messages
  FOR EACH ROW EXECUTE FUNCTION standin_private.count_thread_message();

-- The resolved pair follows the status: who resolved it and when, none once reopened. Clients
-- never write the pair themselves.
CREATE FUNCTION standin_private.stamp_thread_resolution() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.status = 'resolved' AND (TG_OP = 'INSERT' OR OLD.status IS DISTINCT FROM 'resolved') THEN
    NEW.resolved_by := auth.uid();
    NEW.resolved_at := now();
  ELSIF NEW.status = 'resolved' THEN
    NEW.resolved_by := OLD.resolved_by;
    NEW.resolved_at := OLD.resolved_at;
  ELSE
    NEW.resolved_by := NULL;
    NEW.resolved_at := NULL;
  END IF;
  IF TG_OP = 'UPDATE' THEN
    NEW.message_count := OLD.message_count;
    NEW.last_message_at := OLD.last_message_at;
  ELSE
    NEW.message_count := 0;
    NEW.last_message_at := NULL;
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER team_threads_resolution BEFORE INSERT OR UPDATE ON public.team_threads
  FOR EACH ROW WHEN (pg_trigger_depth() = 0)
  EXECUTE FUNCTION standin_private.stamp_thread_resolution();

-- A read mark belongs to its thread's team; the client sends none.
CREATE FUNCTION standin_private.thread_read_team() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  NEW.team_id := standin_private.thread_team(NEW.thread_id);
  RETURN NEW;
END
$$;
CREATE TRIGGER team_thread_reads_team BEFORE INSERT OR UPDATE ON public.team_thread_reads
  FOR EACH ROW EXECUTE FUNCTION standin_private.thread_read_team();
