-- Who shared a play, made a plan or a reminder, or assigned a position is the member who wrote
-- the row, whatever the client names: a coach cannot file content under another member. A later
-- edit keeps who shared or made it; a play's last editor and a position's assigner are the member
-- who wrote last.
--
-- Arguments of the trigger: the columns naming the writer of a new row; a column after '|'
-- names the writer of each edit.
CREATE FUNCTION standin_private.stamp_team_writer() RETURNS trigger
LANGUAGE plpgsql SET search_path = '' AS $$
DECLARE
  me uuid := auth.uid();
  stamped jsonb := '{}';
  old_row jsonb;
  editor boolean := false;
  i integer;
BEGIN
  IF current_user NOT IN ('anon', 'authenticated') OR me IS NULL THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'UPDATE' THEN
    old_row := to_jsonb(OLD);
  END IF;
  FOR i IN 0 .. TG_NARGS - 1 LOOP
    IF TG_ARGV[i] = '|' THEN
      editor := true;
    ELSIF editor THEN
      IF TG_OP = 'UPDATE' THEN
        stamped := stamped || jsonb_build_object(TG_ARGV[i], me);
      END IF;
    ELSIF TG_OP = 'INSERT' THEN
      stamped := stamped || jsonb_build_object(TG_ARGV[i], me);
    ELSE
      stamped := stamped || jsonb_build_object(TG_ARGV[i], old_row -> TG_ARGV[i]);
    END IF;
  END LOOP;
  NEW := jsonb_populate_record(NEW, stamped);
  RETURN NEW;
END
$$;

CREATE TRIGGER stamp_team_writer BEFORE INSERT OR UPDATE ON public.team_strategies
  FOR EACH ROW EXECUTE FUNCTION standin_private.stamp_team_writer('shared_by', '|', 'updated_by');
CREATE TRIGGER stamp_team_writer BEFORE INSERT OR UPDATE ON public.team_training_plans
  FOR EACH ROW EXECUTE FUNCTION standin_private.stamp_team_writer('created_by');
CREATE TRIGGER stamp_team_writer BEFORE INSERT OR UPDATE ON public.team_plan_reminders
  FOR EACH ROW EXECUTE FUNCTION standin_private.stamp_team_writer('created_by');
CREATE TRIGGER stamp_team_writer BEFORE INSERT OR UPDATE ON public.team_member_positions
  FOR EACH ROW EXECUTE FUNCTION standin_private.stamp_team_writer('assigned_by', '|', 'assigned_by');
