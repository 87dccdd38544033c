// The start screen: a request client over the launcher's channel, and one line about this computer.

const waiting = new Map();

// Replies come back as the `rpc` page event, matched by the id that `window.rpc` handed out.
window.__launcherEvent = ({ type, data }) => {
  if (type !== 'rpc') return;
  const request = waiting.get(data.id);
  if (!request) return;
  waiting.delete(data.id);
  if (data.ok) request.resolve(data.data);
  else request.reject(new Error(data.error));
};

async function call(method, ...args) {
  if (!window.rpc) throw new Error('not inside the launcher');
  const id = await window.rpc(method, args);
  return new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
}

function describeMachine({ ramMb, threads }) {
  const parts = [];
  if (ramMb > 0) parts.push(`${Math.round(ramMb / 1024)} GB memory`);
  if (threads > 0) parts.push(`${threads} processor threads`);
  return parts.join(' · ');
}

// Until the system facts are there, the line stays empty rather than guessing.
call('sysInfo')
  .then((info) => {
    document.getElementById('machine').textContent = describeMachine(info);
  })
  .catch(() => {});
