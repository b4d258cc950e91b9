// The live feed: a Socket.IO connection to the service that brings new notifications as they
// are raised. Loaded on demand, so the start-up bundle carries no Socket.IO client.

import { io } from 'socket.io-client';
import { apiUrl, currentToken } from '../api';
import { sessionTransport } from '../flavour';
import type { FeedPayload } from './types';

export const FEED_PATH = '/api/notifications/socket';

export interface FeedHandlers {
  /** Every connection, the first one included. */
  onConnect: () => void;
  onNotification: (payload: FeedPayload) => void;
}

/** The service's origin as the page reaches it (the page's own for the browser build). */
function serviceOrigin(): string {
  return new URL(apiUrl('/api/'), window.location.href).origin;
}

/**
 * Connects, WebSocket first and long-polling second, and reconnects without end: the wait before
 * attempt k is 1 s × 2^k, moved by up to half either way, never above 5 s. The session token (the
 * browser build: the page secret) held at each attempt goes in the handshake. Answers the function that closes it.
 */
export function openFeed(handlers: FeedHandlers): () => void {
  const socket = io(serviceOrigin(), {
    path: FEED_PATH,
    transports: ['websocket', 'polling'],
    withCredentials: true,
    reconnection: true,
    reconnectionAttempts: Infinity,
    reconnectionDelay: 1000,
    reconnectionDelayMax: 5000,
    randomizationFactor: 0.5,
    auth: (send) => {
      const token = currentToken();
      send(token ? { [sessionTransport.handshakeField]: token } : {});
    },
  });
  socket.on('connect', () => {
    handlers.onConnect();
  });
  socket.on('notification', (payload: FeedPayload) => {
    handlers.onNotification(payload);
  });
  // A refused handshake (no session yet, or an ended one) is tried again like a lost connection.
  socket.on('connect_error', () => {
    if (!socket.active) socket.connect();
  });
  return () => {
    socket.close();
  };
}
