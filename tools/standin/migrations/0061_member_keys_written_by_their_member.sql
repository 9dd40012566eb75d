-- A member's public key and wrapped key are written by that member alone. The owner and coaches
-- could rewrite any member's public key: the next rotation then sealed that member's copy of the
-- new key to whoever wrote it, a removed coach's own removal included. Keys for other members
-- travel only through the rotation's staged envelopes.
ALTER POLICY key_update ON public.team_members
  USING (user_id = auth.uid())
  WITH CHECK (user_id = auth.uid());
