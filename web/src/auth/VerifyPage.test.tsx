import { screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { authPost } from '../api';
import { startLocalService } from '../test/localService';
import { linkPath, newestEmailTo, renderScreen } from './testing';

const service = startLocalService();

const verifyCalls = () => service.seen.filter((seen) => seen.includes('/api/auth/verify-email'));

describe('e-mail verification', () => {
  it('shows "Email verified" without a token, asking nothing', async () => {
    renderScreen('/verify');
    expect(await screen.findByRole('heading', { name: 'Email verified' })).toBeVisible();
    expect(screen.getByText('Your address is confirmed.')).toBeVisible();
    expect(screen.getByRole('link', { name: 'Go to sign in' })).toHaveAttribute('href', '/login');
    expect(verifyCalls()).toEqual([]);
  });

  it('confirms the address of an e-mailed link, calling once', async () => {
    await authPost('send-verification-email', { email: 'unverified@fenmor.local' });
    const email = await newestEmailTo(service.url, 'unverified@fenmor.local');
    if (!email) throw new Error('no verification e-mail');
    service.seen.length = 0;

    renderScreen(linkPath(email));
    expect(screen.getByRole('heading', { name: 'Confirming your email' })).toBeVisible();
    expect(screen.getByText('One moment…')).toBeVisible();
    expect(await screen.findByRole('heading', { name: 'Email verified' })).toBeVisible();
    // Strict mode runs the effect twice; the single-use link is still asked about once.
    expect(verifyCalls()).toHaveLength(1);
  });

  it.each([
    ['an unknown token', 'not-a-token', 'not-a-token'],
    ['a token with & and =', 'a&b=c', 'a%26b%3Dc'],
  ])('shows the failed card for %s', async (_, token, sent) => {
    service.seen.length = 0;
    renderScreen(`/verify?token=${encodeURIComponent(token)}`);
    expect(await screen.findByRole('heading', { name: 'That link did not work' })).toBeVisible();
    expect(
      screen.getByText('It may have expired or already been used. Sign in to send a new one.'),
    ).toBeVisible();
    expect(screen.getByRole('link', { name: 'Go to sign in' })).toHaveAttribute('href', '/login');
    expect(verifyCalls()).toEqual([`GET /api/auth/verify-email?token=${sent}`]);
  });

  it('shows the failed card when the service cannot be reached', async () => {
    await service.stop();
    try {
      renderScreen('/verify?token=whatever');
      expect(await screen.findByRole('heading', { name: 'That link did not work' })).toBeVisible();
    } finally {
      await service.restart();
    }
  });
});
