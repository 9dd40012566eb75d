// The published client library against the stand-in: accounts, table reads and writes with
// filters and ranges, embedded rows, array filters, functions with and without a session, storage
// and realtime channels (filtered deletes, token expiry). standin_run provides SUPABASE_URL,
// SUPABASE_ANON_KEY and the control API's address and token.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createClient } from '@supabase/supabase-js';
import WebSocket from 'ws';

const url = process.env.SUPABASE_URL;
const key = process.env.SUPABASE_ANON_KEY;
assert.ok(url && key, 'SUPABASE_URL and SUPABASE_ANON_KEY must be set');

const makeClient = () =>
  createClient(url, key, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    realtime: { transport: WebSocket, timeout: 5000 },
  });

const unique = (stem) => `${stem}-${process.pid}-${Math.random().toString(36).slice(2, 8)}@example.test`;
const password = 'conformance-password-1';

function libraryRow(id, userId, version) {
  return {
    id, user_id: userId, encrypted_data: 'ZW5jcnlwdGVk', data_nonce: 'bm9uY2Vub25jZTEy',
    encryption_algorithm: 'AES-256-GCM', encryption_version: 2, version, checksum: `c${version}`,
    last_modified_at: '2026-03-01T10:00:00.000Z', last_modified_by_device: 'node', data_size_bytes: 9,
  };
}

// The stand-in's control API: seed rows as the database owner, move the clock, change settings.
async function control(method, path, body) {
  const answer = await fetch(`${process.env.STANDIN_CONTROL_URL}${path}`, {
    method,
    headers: { Authorization: `Bearer ${process.env.STANDIN_CONTROL_TOKEN}`, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await answer.text();
  assert.equal(answer.status, 200, `${method} ${path}: ${text}`);
}

function subscribed(channel, what) {
  return waitFor((resolve, reject) => channel.subscribe((status, err) => {
    if (status === 'SUBSCRIBED') resolve();
    else if (status !== 'CLOSED') reject(err ?? new Error(status));
  }), 10000, what);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function waitFor(executor, ms, what) {
  return Promise.race([
    new Promise(executor),
    new Promise((_, reject) => setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), ms)),
  ]);
}

test('accounts: sign up, sign in, refresh', async () => {
  const client = makeClient();
  const email = unique('node');
  const signUp = await client.auth.signUp({ email, password, options: { data: { display_name: 'Node' } } });
  assert.equal(signUp.error, null);
  assert.ok(signUp.data.session?.access_token);
  assert.equal(signUp.data.user.email, email);
  assert.equal(signUp.data.user.user_metadata.display_name, 'Node');

  await client.auth.signOut();
  const signIn = await client.auth.signInWithPassword({ email, password });
  assert.equal(signIn.error, null);
  const firstRefresh = signIn.data.session.refresh_token;

  const refreshed = await client.auth.refreshSession();
  assert.equal(refreshed.error, null);
  assert.notEqual(refreshed.data.session.refresh_token, firstRefresh);

  const { data: { user }, error } = await client.auth.getUser();
  assert.equal(error, null);
  assert.equal(user.id, signIn.data.user.id);

  const wrong = await client.auth.signInWithPassword({ email, password: 'not-the-password' });
  assert.equal(wrong.data.session, null);
  assert.equal(wrong.error.code, 'invalid_credentials');
});

test('tables: insert, select with filters and ranges, upsert, update, delete', async () => {
  const client = makeClient();
  const { data: { user } } = await client.auth.signUp({ email: unique('rows'), password });
  const prefix = user.id.slice(0, 8);
  const rows = [1, 2, 3, 4, 5].map((v) => libraryRow(`${prefix}-${v}`, user.id, v));

  const inserted = await client.from('strategies').insert(rows).select('id, version');
  assert.equal(inserted.error, null);
  assert.equal(inserted.data.length, 5);
  const single = await client.from('strategies').insert(libraryRow(`${prefix}-6`, user.id, 6));
  assert.equal(single.error, null);
  assert.equal(single.status, 201);

  const filtered = await client.from('strategies')
    .select('id, version, updated_at, deleted_at')
    .eq('user_id', user.id).gt('version', 1).lte('version', 5).is('deleted_at', null)
    .order('version', { ascending: false });
  assert.equal(filtered.error, null);
  assert.deepEqual(filtered.data.map((r) => r.version), [5, 4, 3, 2]);

  const ranged = await client.from('strategies').select('version').order('version').range(2, 3);
  assert.deepEqual(ranged.data.map((r) => r.version), [3, 4]);
  const listed = await client.from('strategies').select('version').in('version', [1, 6]).order('version');
  assert.deepEqual(listed.data.map((r) => r.version), [1, 6]);
  const either = await client.from('strategies').select('version')
    .or('version.eq.2,version.eq.5').order('version');
  assert.deepEqual(either.data.map((r) => r.version), [2, 5]);
  const counted = await client.from('strategies').select('id', { count: 'exact', head: true });
  assert.equal(counted.count, 6);

  const one = await client.from('strategies').select('version, encrypted_data').eq('id', `${prefix}-3`).single();
  assert.equal(one.error, null);
  assert.equal(one.data.version, 3);
  assert.ok(one.data.encrypted_data.startsWith('\\x'));
  const none = await client.from('strategies').select('id').eq('id', 'missing').maybeSingle();
  assert.equal(none.error, null);
  assert.equal(none.data, null);

  const device = { user_id: user.id, device_id: 'node-device', device_name: 'first', status: 'active' };
  const up1 = await client.from('device_sessions').upsert(device, { onConflict: 'user_id,device_id' }).select();
  assert.equal(up1.error, null);
  const up2 = await client.from('device_sessions')
    .upsert({ ...device, device_name: 'second' }, { onConflict: 'user_id,device_id' }).select();
  assert.equal(up2.error, null);
  assert.equal(up2.data[0].device_name, 'second');
  assert.equal(up2.data[0].id, up1.data[0].id);

  const updated = await client.from('strategies').update({ version: 10 })
    .eq('id', `${prefix}-1`).eq('version', 1).select('version');
  assert.equal(updated.error, null);
  assert.deepEqual(updated.data, [{ version: 10 }]);
  const stale = await client.from('strategies').update({ version: 11 })
    .eq('id', `${prefix}-1`).eq('version', 1).select('version');
  assert.deepEqual(stale.data, []);

  const removed = await client.from('strategies').delete().eq('id', `${prefix}-2`).select('id');
  assert.deepEqual(removed.data, [{ id: `${prefix}-2` }]);

  const duplicate = await client.from('strategies').insert(libraryRow(`${prefix}-3`, user.id, 3));
  assert.equal(duplicate.error.code, '23505');
  assert.match(duplicate.error.message, /strategies_pkey/);
});

test('functions: named arguments and errors', async () => {
  const client = makeClient();
  await client.auth.signUp({ email: unique('rpc'), password });
  const available = await client.rpc('check_handle_available', { p_handle: 'node_handle' });
  assert.equal(available.error, null);
  assert.equal(available.data, true);
  const set = await client.rpc('set_user_handle', { p_handle: 'node_handle' });
  assert.equal(set.error, null);
  const time = await client.rpc('get_server_time');
  assert.equal(time.error, null);
  assert.ok(!Number.isNaN(Date.parse(time.data.server_time)));
  const missing = await client.rpc('no_such_function', { a: 1 });
  assert.equal(missing.error.code, 'PGRST202');
  assert.equal(missing.status, 404);
  const refused = await client.rpc('set_user_handle', { p_handle: '!' });
  assert.equal(refused.error.code, 'P0001');
});

test('realtime: heartbeat channel and row changes', async () => {
  const client = makeClient();
  const { data: { user, session } } = await client.auth.signUp({ email: unique('live'), password });
  client.realtime.setAuth(session.access_token);

  const heartbeat = client.channel('connectivity-heartbeat', {
    config: { broadcast: { self: true, ack: false }, presence: { key: '' }, private: false },
  });
  await waitFor((resolve, reject) => heartbeat.subscribe((status, err) => {
    if (status === 'SUBSCRIBED') resolve();
    else if (status !== 'CLOSED') reject(err ?? new Error(status));
  }), 10000, 'the heartbeat channel');

  await client.from('device_sessions').insert({ user_id: user.id, device_id: 'live-device', status: 'active' });
  const changes = [];
  const sessions = client.channel(`device_sessions:${user.id}`).on(
    'postgres_changes',
    { event: 'UPDATE', schema: 'public', table: 'device_sessions', filter: 'device_id=eq.live-device' },
    (payload) => changes.push(payload),
  );
  await waitFor((resolve, reject) => sessions.subscribe((status, err) => {
    if (status === 'SUBSCRIBED') resolve();
    else if (status !== 'CLOSED') reject(err ?? new Error(status));
  }), 10000, 'the device session channel');

  const update = await client.from('device_sessions').update({ status: 'revoked' }).eq('device_id', 'live-device');
  assert.equal(update.error, null);
  await waitFor((resolve) => {
    const check = () => (changes.length > 0 ? resolve() : setTimeout(check, 20));
    check();
  }, 10000, 'the postgres_changes event');
  assert.equal(changes[0].eventType, 'UPDATE');
  assert.equal(changes[0].new.device_id, 'live-device');
  assert.equal(changes[0].new.status, 'revoked');

  await client.removeAllChannels();
  client.realtime.disconnect();
});

test('tables: embedded rows through foreign keys, array filters and counts', async () => {
  const owner = makeClient();
  const { data: { user } } = await owner.auth.signUp({ email: unique('embed'), password });
  const team = await owner.from('teams')
    .insert({ owner_id: user.id, encrypted_name: 'bmFtZQ==', name_nonce: 'bm9uY2U=' })
    .select('id, status').single();
  assert.equal(team.error, null);
  assert.equal(team.data.status, 'active');
  const member = await owner.from('team_members').insert({
    team_id: team.data.id, user_id: user.id, role: 'owner', status: 'active', public_key: 'cGs=',
    gsk_version: 1, joined_at: '2026-03-01T10:00:00Z',
  });
  assert.equal(member.error, null);

  const embedded = await owner.from('team_members').select('team_id, role, teams(*)')
    .eq('user_id', user.id).eq('status', 'active');
  assert.equal(embedded.error, null);
  assert.equal(embedded.data.length, 1);
  assert.equal(embedded.data[0].teams.id, team.data.id);
  assert.equal(embedded.data[0].teams.owner_id, user.id);
  const columns = await owner.from('team_members').select('role, teams(id, status)')
    .eq('team_id', team.data.id).single();
  assert.deepEqual(columns.data, { role: 'owner', teams: { id: team.data.id, status: 'active' } });

  const posts = [['tactics', 'press'], ['press', 'set-piece'], ['warm-up']].map((tags, i) => ({
    author_id: user.id, title: `post ${i}`, tags, activity_id: 'football',
  }));
  const inserted = await owner.from('community_posts').insert(posts).select('id');
  assert.equal(inserted.error, null);
  const titles = async (query) => (await query.order('title')).data.map((r) => r.title);
  const mine = () => owner.from('community_posts').select('title').eq('author_id', user.id);
  assert.deepEqual(await titles(mine().contains('tags', ['press'])), ['post 0', 'post 1']);
  assert.deepEqual(await titles(mine().overlaps('tags', ['warm-up', 'tactics'])), ['post 0', 'post 2']);
  assert.deepEqual(await titles(mine().containedBy('tags', ['press', 'set-piece', 'tactics'])),
    ['post 0', 'post 1']);
  assert.deepEqual(await titles(mine().not('tags', 'cs', '{press}')), ['post 2']);

  const head = await owner.from('community_posts').select('id', { count: 'exact', head: true })
    .eq('author_id', user.id);
  assert.equal(head.error, null);
  assert.equal(head.count, 3);
  assert.equal(head.data, null);
  const paged = await owner.from('community_posts').select('title', { count: 'exact' })
    .eq('author_id', user.id).order('title').range(1, 1);
  assert.equal(paged.count, 3);
  assert.deepEqual(paged.data, [{ title: 'post 1' }]);
  const past = await owner.from('community_posts').select('title', { count: 'exact' })
    .eq('author_id', user.id).range(5, 6);
  assert.equal(past.error.code, 'PGRST103');

  // Another account sees the visible posts and nothing of the team.
  const other = makeClient();
  await other.auth.signUp({ email: unique('embed-other'), password });
  const foreign = await other.from('team_members').select('team_id, teams(*)').eq('user_id', user.id);
  assert.deepEqual(foreign.data, []);
  const visible = await other.from('community_posts').select('title').eq('author_id', user.id);
  assert.equal(visible.data.length, 3);
});

test('storage: upload, public address, download and removal', async () => {
  const client = makeClient();
  const { data: { user } } = await client.auth.signUp({ email: unique('store'), password });
  const bucket = client.storage.from('community-thumbnails');
  const name = `${user.id}/thumb.png`;
  const bytes = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 1, 2, 3]);

  const up = await bucket.upload(name, bytes, { contentType: 'image/png' });
  assert.equal(up.error, null);
  assert.equal(up.data.path, name);
  const again = await bucket.upload(name, bytes, { contentType: 'image/png' });
  assert.notEqual(again.error, null, 'an existing object needs upsert');
  const replaced = await bucket.upload(name, new Uint8Array([9, 9]), { contentType: 'image/png', upsert: true });
  assert.equal(replaced.error, null);

  // A body streamed in pieces (chunked transfer), as a Node stream sends it.
  let sent = 0;
  const pieces = new ReadableStream({
    pull(controller) {
      if (sent >= 70000) { controller.close(); return; }
      controller.enqueue(new Uint8Array(7000).fill(7));
      sent += 7000;
    },
  });
  const streamed = await bucket.upload(`${user.id}/streamed.bin`, pieces,
    { contentType: 'application/octet-stream', duplex: 'half' });
  assert.equal(streamed.error, null);

  // A Blob goes as a multipart form: the object is the file part alone, with its type.
  const formBytes = new Uint8Array([1, 2, 13, 10, 45, 45, 3]);
  const form = await bucket.upload(`${user.id}/form.png`, new Blob([formBytes], { type: 'image/png' }),
    { contentType: 'image/png' });
  assert.equal(form.error, null);
  const formRead = await fetch(bucket.getPublicUrl(`${user.id}/form.png`).data.publicUrl);
  assert.equal(formRead.headers.get('content-type'), 'image/png');
  assert.deepEqual(new Uint8Array(await formRead.arrayBuffer()), formBytes);

  const { data: { publicUrl } } = bucket.getPublicUrl(name);
  assert.ok(publicUrl.startsWith(`${url}/storage/v1/object/public/community-thumbnails/`));
  const fetched = await fetch(publicUrl);
  assert.equal(fetched.status, 200);
  assert.deepEqual(new Uint8Array(await fetched.arrayBuffer()), new Uint8Array([9, 9]));
  const downloaded = await bucket.download(`${user.id}/streamed.bin`);
  assert.equal(downloaded.error, null);
  assert.equal((await downloaded.data.arrayBuffer()).byteLength, 70000);

  const foreign = await bucket.upload(`someone-else/thumb.png`, bytes, { contentType: 'image/png' });
  assert.notEqual(foreign.error, null, 'writes only under the caller\'s own id');

  const removed = await bucket.remove([name, `${user.id}/streamed.bin`, `${user.id}/form.png`]);
  assert.equal(removed.error, null);
  assert.equal(removed.data.length, 3);
  assert.notEqual((await fetch(publicUrl)).status, 200);
});

test('functions: sharing and community with and without a session', async () => {
  const owner = makeClient();
  const { data: { user } } = await owner.auth.signUp({ email: unique('share'), password });
  const play = `${user.id.slice(0, 8)}-shared`;
  assert.equal((await owner.from('strategies').insert(libraryRow(play, user.id, 1))).error, null);
  const share = await owner.from('strategy_shares').insert({
    strategy_id: play, owner_id: user.id, encrypted_ssk_share: 'c3Nr', ssk_share_nonce: 'bm9uY2U=',
    encrypted_strategy: 'YmxvYg==', strategy_nonce: 'bm9uY2U=', content_checksum: 'sum-1',
  }).select('share_id').single();
  assert.equal(share.error, null);
  assert.match(share.data.share_id, /^[0-9A-Za-z]{12}$/);

  const anonymous = makeClient();
  const reader = makeClient();
  await reader.auth.signUp({ email: unique('share-reader'), password });
  for (const [who, caller] of [['no session', anonymous], ['another account', reader]]) {
    const args = { p_share_id: share.data.share_id };
    const views = await caller.rpc('increment_share_views', args);
    assert.equal(views.error, null, who);
    assert.equal(views.data, true, who);
    const content = await caller.rpc('get_share_data', args);
    assert.equal(content.error, null, who);
    assert.equal(content.data[0].encrypted_strategy, 'YmxvYg==', who);
    const sum = await caller.rpc('get_share_checksum', args);
    assert.equal(sum.data[0].checksum, 'sum-1', who);
    assert.equal(sum.data[0].is_valid, true, who);
    const nobody = await caller.rpc('get_share_data', { p_share_id: 'AAAAAAAAAAAA' });
    assert.deepEqual(nobody.data, [], who);
  }
  const counted = await owner.from('strategy_shares').select('current_views').eq('share_id', share.data.share_id).single();
  assert.equal(counted.data.current_views, 2);
  // Another account neither reads nor changes the owner's link row.
  const foreign = await reader.from('strategy_shares').select('share_id').eq('share_id', share.data.share_id);
  assert.deepEqual(foreign.data, []);

  const tags = await anonymous.rpc('search_community_tags', { p_query: 'pr', p_limit: 5 });
  assert.equal(tags.error, null);
  assert.ok(Array.isArray(tags.data));
  const blocksWithout = await anonymous.rpc('list_my_blocks');
  assert.equal(blocksWithout.status, 401);
  assert.equal(blocksWithout.error.code, '42501');
  const blocksWith = await reader.rpc('list_my_blocks');
  assert.equal(blocksWith.error, null);
  assert.deepEqual(blocksWith.data, []);
});

test('realtime: a filtered delete reaches a team member and not an outsider', async () => {
  const coach = makeClient();
  const member = makeClient();
  const outsider = makeClient();
  const { data: { user: coachUser } } = await coach.auth.signUp({ email: unique('rt-coach'), password });
  const { data: { user: memberUser, session: memberSession } } =
    await member.auth.signUp({ email: unique('rt-member'), password });
  const { data: { session: outsiderSession } } = await outsider.auth.signUp({ email: unique('rt-out'), password });
  const team = await coach.from('teams')
    .insert({ owner_id: coachUser.id, encrypted_name: 'bmFtZQ==', name_nonce: 'bm9uY2U=' }).select('id').single();
  assert.equal(team.error, null);
  const teamId = team.data.id;
  await control('POST', '/sql', {
    sql: `INSERT INTO public.team_members (team_id, user_id, role, status) VALUES
      ('${teamId}', '${coachUser.id}', 'owner', 'active'), ('${teamId}', '${memberUser.id}', 'player', 'active')`,
  });
  const row = { id: `${teamId}-play`, team_id: teamId, gsk_version: 1 };
  assert.equal((await coach.from('team_strategies').insert(row)).error, null);

  const heard = { member: [], outsider: [] };
  const listen = (client, session, who) => {
    client.realtime.setAuth(session.access_token);
    return client.channel(`team_strategies:${teamId}`).on('postgres_changes',
      { event: 'DELETE', schema: 'public', table: 'team_strategies', filter: `team_id=eq.${teamId}` },
      (payload) => heard[who].push(payload));
  };
  const memberChannel = listen(member, memberSession, 'member');
  const outsiderChannel = listen(outsider, outsiderSession, 'outsider');
  await subscribed(memberChannel, 'the member channel');
  await subscribed(outsiderChannel, 'the outsider channel');

  assert.equal((await coach.from('team_strategies').delete().eq('id', row.id)).error, null);
  await waitFor((resolve) => {
    const check = () => (heard.member.length > 0 ? resolve() : setTimeout(check, 20));
    check();
  }, 10000, 'the member\'s delete event');
  assert.equal(heard.member[0].eventType, 'DELETE');
  assert.equal(heard.member[0].old.id, row.id);
  await sleep(500);
  assert.deepEqual(heard.outsider, []);

  for (const client of [member, outsider]) {
    await client.removeAllChannels();
    client.realtime.disconnect();
  }
});

test('realtime: a channel closes when its token expires, unless setAuth renewed it', async () => {
  const stale = makeClient();
  const renewed = makeClient();
  const email = unique('rt-expiry');
  const { data: { session } } = await stale.auth.signUp({ email, password });
  stale.realtime.setAuth(session.access_token);
  renewed.realtime.setAuth(session.access_token);
  const statuses = { stale: [], renewed: [] };
  const open = (client, who) => waitFor((resolve, reject) => client.channel(`expiry-${who}`)
    .subscribe((status, err) => {
      statuses[who].push(status);
      if (status === 'SUBSCRIBED') resolve();
      else if (statuses[who].length === 1) reject(err ?? new Error(status));
    }), 10000, `the ${who} channel`);
  await open(stale, 'stale');
  await open(renewed, 'renewed');

  await control('PUT', '/settings', { access_token_lifetime_seconds: 100000 });
  try {
    const fresh = await renewed.auth.signInWithPassword({ email, password });
    assert.equal(fresh.error, null);
    await renewed.realtime.setAuth(fresh.data.session.access_token);
    await sleep(300); // the new token reaches the channel before the clock moves
    await control('PUT', '/clock', { offset_ms: 2 * 3600 * 1000 });
    await waitFor((resolve) => {
      const check = () => (statuses.stale.some((s) => s === 'CHANNEL_ERROR' || s === 'CLOSED')
        ? resolve() : setTimeout(check, 20));
      check();
    }, 10000, 'the stale channel to close');
    await sleep(1500);
    assert.deepEqual(statuses.renewed, ['SUBSCRIBED']);
  } finally {
    await control('PUT', '/clock', { offset_ms: 0 });
    await control('PUT', '/settings', { access_token_lifetime_seconds: 3600 });
    for (const client of [stale, renewed]) {
      await client.removeAllChannels();
      client.realtime.disconnect();
    }
  }
});
